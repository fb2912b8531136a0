/*
 * Reads window list entries for the contract tests without assuming their shape. Each lookup goes
 * through one dictionary search, and a missing key or a value of the wrong type becomes a plain
 * default, so the test fails on its own check.
 */
#include "DesktopContract.h"

#include "Platform/WindowServer.h"

namespace DesktopContract {

using namespace Platform;

// The pointer leads into the entry passed in, so it is valid only while that entry lives.
const PlistValue* Contract::field(const PlistValue& entry, const char* key) {
    const auto* d = entry.asDictionary();
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

std::string Contract::titleOf(const PlistValue& entry) {
    const auto* v = field(entry, WindowKey::name);
    return v && v->asString() ? *v->asString() : std::string();
}

// Window numbers are unsigned, so -1 can never match one in the on-screen check.
int64_t Contract::numberOf(const PlistValue& entry, const char* key) {
    const auto* v = field(entry, key);
    return v && v->asNumber() ? static_cast<int64_t>(*v->asNumber()) : -1;
}

bool Contract::flagOf(const PlistValue& entry, const char* key) {
    const auto* v = field(entry, key);
    return v && v->asBool() == true;
}

// Titles are matched from their start, and an empty prefix keeps every entry, even those without a
// title.
std::vector<PlistValue> Contract::entries(const std::string& prefix, uint32_t options) {
    std::vector<PlistValue> out;
    const PlistValue list = desk().windowServer().windowList(options);
    if (const auto* a = list.asArray())
        for (const auto& e : *a)
            if (titleOf(e).rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

bool Contract::isOnScreen(uint32_t windowID) {
    for (const auto& e : entries("", WindowListOption::onScreenOnly))
        if (numberOf(e, WindowKey::number) == windowID) return true;
    return false;
}

} // namespace DesktopContract
