#include "Platform/Defaults.h"

#include <cmath>

namespace Platform {

namespace {
bool equalsIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? char(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return i == a.size() && !b[i];
}
} // namespace

bool Defaults::boolValue(const std::string& key) const {
    const PlistValue v = object(key);
    if (auto b = v.asBool()) return *b;
    if (auto i = v.asInteger()) return *i != 0;
    // NaN is not a truth value.
    if (auto d = v.asDouble()) return !std::isnan(*d) && *d != 0;
    if (auto s = v.asString())
        return equalsIgnoringCase(*s, "yes") || equalsIgnoringCase(*s, "true") || *s == "1";
    return false;
}

} // namespace Platform
