/*
 * Measures and cuts UTF-8 text by what a reader sees as one character, converting it to a QString
 * so that Qt's grapheme finder can walk the boundaries. Shortening works on the pieces that
 * splitting returns, so a cut never falls inside a cluster.
 */
#include "Engine/Rules/Graphemes.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace Graphemes {

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    const QString s = QString::fromStdString(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        out.push_back(s.mid(start, end - start).toStdString());
        start = end;
    }
    return out;
}

size_t count(const std::string& text) {
    if (text.empty()) return 0;
    const QString s = QString::fromStdString(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    size_t n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

std::string trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

std::string shortened(const std::string& text, size_t limit, size_t head, size_t tail) {
    const auto chars = split(text);
    if (chars.size() <= limit) return text;
    std::string out;
    for (size_t i = 0; i < head && i < chars.size(); ++i)
        out += chars[i];
    out += "\u2026";
    // Clamping the tail to the text's length keeps the unsigned subtraction from wrapping; 50
    // characters with a tail of 10 start at index 40.
    for (size_t i = chars.size() - std::min(tail, chars.size()); i < chars.size(); ++i)
        out += chars[i];
    return out;
}

} // namespace Graphemes
