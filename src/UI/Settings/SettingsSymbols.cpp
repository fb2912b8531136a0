/*
 * Turns the symbol and colour names used across the Settings screens into something Qt can draw.
 * Both lookups use a constant table and have a fallback, so an unknown name still gives a usable
 * result.
 */
#include "UI/Settings/SettingsSymbols.h"

#include <map>

namespace SettingsSymbols {

QString glyph(const std::string& symbol) {
    // Built at the first call and kept, so later calls only search it. The values are UTF-8 bytes,
    // which is why they pass through fromUtf8 below.
    static const std::map<std::string, const char*> glyphs{
        {"gearshape", "⚙"},
        {"dock.rectangle", "▬"},
        {"macwindow", "❒"},
        {"cursorarrow.click", "➚"},
        {"cursorarrow.click.2", "➚"},
        {"lock.shield", "◈"},
        {"exclamationmark.triangle.fill", "⚠"},
        {"power", "⊙"},
        {"person.badge.key", "⚑"},
        {"keyboard", "⌨"},
        {"sparkles", "✦"},
        {"testtube.2", "⚗"},
        {"wand.and.stars", "✧"},
        {"info.circle", "ℹ"},
        {"display", "▭"},
        {"display.2", "◫"},
        {"bell.badge", "♪"},
        {"square.resize", "⤡"},
        {"pin", "✚"},
        {"clock.arrow.circlepath", "↻"},
        {"number", "#"},
        {"trash", "✕"},
        {"square.grid.2x2", "⊞"},
        {"eye.slash", "◌"},
        {"rectangle.bottomthird.inset.filled", "▁"},
        {"circle.lefthalf.filled", "◐"},
        {"rectangle.on.rectangle", "❐"},
        {"arrow.counterclockwise", "↺"},
        {"arrow.down.right.and.arrow.up.left", "⇲"},
        {"app.badge", "▣"},
        {"square.stack.3d.up", "≣"},
        {"accessibility", "♿"},
        {"record.circle", "◉"},
        {"questionmark.circle", "?"},
        {"chevron.up", "▲"},
        {"chevron.down", "▼"},
        {"minus.circle", "⊖"},
        {"rectangle.3.group", "❖"},
    };
    auto it = glyphs.find(symbol);
    if (it != glyphs.end()) return QString::fromUtf8(it->second);
    // An unknown "folder" would show as "F". An empty name gives an empty string, tested first
    // because it has no first letter to take.
    return symbol.empty() ? QString() : QString(QChar(symbol[0]).toUpper());
}

QColor color(const std::string& name) {
    static const std::map<std::string, QColor> colors{
        {"teal", QColor(0x30, 0xb0, 0xc7)},   {"orange", QColor(0xff, 0x95, 0x00)},
        {"green", QColor(0x34, 0xc7, 0x59)},  {"red", QColor(0xff, 0x3b, 0x30)},
        {"blue", QColor(0x00, 0x7a, 0xff)},   {"purple", QColor(0xaf, 0x52, 0xde)},
        {"indigo", QColor(0x58, 0x56, 0xd6)}, {"gray", QColor(0x8e, 0x8e, 0x93)},
        {"pink", QColor(0xff, 0x2d, 0x55)},
    };
    auto it = colors.find(name);
    // An unknown name gets the same gray as the "gray" entry, so the two have to be changed
    // together.
    return it == colors.end() ? QColor(0x8e, 0x8e, 0x93) : it->second;
}

} // namespace SettingsSymbols
