#include "Model/CanonicalText.h"

#include <QString>

namespace CanonicalText {

namespace {
bool isAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}
} // namespace

bool equal(const std::string& a, const std::string& b) {
    if (a == b) return true;
    // Different bytes can only be the same characters when some of them lie outside ASCII.
    if (isAscii(a) || isAscii(b)) return false;
    const QString qa = QString::fromStdString(a).normalized(QString::NormalizationForm_D);
    const QString qb = QString::fromStdString(b).normalized(QString::NormalizationForm_D);
    return qa == qb;
}

bool equal(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || equal(*a, *b);
}

} // namespace CanonicalText
