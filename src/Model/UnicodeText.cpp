/*
 * Decodes UTF-8 through QString, works on the result and encodes it again. Removal and trimming
 * use UTF-32, where a character above U+FFFF is one element and not a surrogate pair. Counting and
 * cutting stay on the QString, because QTextBoundaryFinder reports positions in its UTF-16 units.
 */
#include "Model/UnicodeText.h"

#include <QChar>
#include <QString>
#include <QTextBoundaryFinder>

namespace UnicodeText {

namespace {

// QChar::isSpace covers the separators, the C0 white space and U+0085 (NEL).
bool isSpace(char32_t c) {
    return QChar::isSpace(c);
}

QString fromUcs4(const std::u32string& s) {
    return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

std::string removingFormatCharacters(const std::string& text, bool alsoControls) {
    const std::u32string scalars = QString::fromStdString(text).toStdU32String();
    std::u32string kept;
    kept.reserve(scalars.size());
    for (char32_t c : scalars) {
        const auto category = QChar::category(c);
        // Format characters include the zero-width joiner U+200D, so an emoji sequence held
        // together by it falls apart into separate characters here.
        if (category == QChar::Other_Format) continue;
        if (alsoControls && category == QChar::Other_Control) continue;
        kept.push_back(c);
    }
    return fromUcs4(kept).toStdString();
}

std::string trimmed(const std::string& text) {
    const std::u32string scalars = QString::fromStdString(text).toStdU32String();
    std::size_t begin = 0, end = scalars.size();
    // For text that is all white space, `begin` stops at `end`, the second loop does nothing and
    // the result is empty.
    while (begin < end && isSpace(scalars[begin]))
        ++begin;
    while (end > begin && isSpace(scalars[end - 1]))
        --end;
    return fromUcs4(scalars.substr(begin, end - begin)).toStdString();
}

std::size_t characterCount(const std::string& text) {
    const QString s = QString::fromStdString(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    std::size_t count = 0;
    // Each step closes one cluster, so "e" followed by U+0301 counts as 1; empty text gives 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

std::string prefix(const std::string& text, std::size_t count) {
    const QString s = QString::fromStdString(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype end = 0;
    for (std::size_t n = 0; n < count; ++n) {
        const qsizetype next = finder.toNextBoundary();
        // Text shorter than `count` ends here with `end` at its last boundary, so it comes back
        // whole.
        if (next == -1) break;
        end = next;
    }
    return s.left(end).toStdString();
}

} // namespace UnicodeText
