#pragma once
#include <QColor>
#include <QString>
#include <string>

/// The named symbols and colours of the Settings screens, drawn with the fonts every desktop has:
/// one glyph per symbol name, one colour per colour name.
namespace SettingsSymbols {

/// The glyph that stands for a symbol name ("gearshape"); the name's first letter when unknown.
QString glyph(const std::string& symbol);
/// "teal", "orange", "green", "red", "blue", "purple", "indigo", "gray", "pink".
QColor color(const std::string& name);

} // namespace SettingsSymbols
