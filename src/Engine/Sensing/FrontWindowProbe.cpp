#include "Engine/Sensing/FrontWindowProbe.h"

#include "Platform/WindowServer.h"

#include <cmath>

namespace FrontWindowProbe {

namespace {

// A window-list number as a 64-bit integer; a fractional one is cut toward zero. Values that have
// no integer (NaN, infinities, beyond 64 bits) count as missing.
std::optional<int64_t> integerOf(const Platform::PlistValue& v) {
    if (auto i = v.asInteger()) return *i;
    if (auto d = v.asDouble()) {
        if (!std::isfinite(*d) || std::fabs(*d) >= 9.2e18) return std::nullopt;
        return static_cast<int64_t>(*d);
    }
    return std::nullopt;
}

const Platform::PlistValue* find(const Platform::PlistValue::Dictionary& d, const char* key) {
    const auto it = d.find(key);
    return it == d.end() ? nullptr : &it->second;
}

std::optional<Entry> entryOf(const Platform::PlistValue::Dictionary& w) {
    if (const auto* layer = find(w, Platform::WindowKey::layer)) {
        if (const auto n = layer->asNumber(); n && *n != 0 && *n != -1) return std::nullopt;
    }
    const auto* number = find(w, Platform::WindowKey::number);
    const auto* owner = find(w, Platform::WindowKey::ownerPID);
    const auto id = number ? integerOf(*number) : std::nullopt;
    const auto pid = owner ? integerOf(*owner) : std::nullopt;
    if (!id || !pid) return std::nullopt;

    Entry e;
    // Taken to 32 bits the way the window server's own numbers are.
    e.id = static_cast<uint32_t>(static_cast<uint64_t>(*id));
    e.pid = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*pid)));
    if (const auto* bounds = find(w, Platform::WindowKey::bounds)) {
        if (const auto r = Platform::WindowServer::rectFromBounds(*bounds);
            r && std::isfinite(r->x) && std::isfinite(r->y) && std::isfinite(r->width) &&
            std::isfinite(r->height))
            e.frame = *r;
    }
    if (const auto* name = find(w, Platform::WindowKey::name)) {
        if (const auto* text = name->asString(); text && !text->empty()) e.title = *text;
    }
    return e;
}

} // namespace

std::vector<Entry> normalWindows(const Platform::PlistValue& windowList) {
    std::vector<Entry> out;
    const auto* list = windowList.asArray();
    if (!list) return out;
    // Anything but a list made only of dictionaries is not a window list.
    for (const auto& item : *list)
        if (!item.asDictionary()) return out;
    for (const auto& item : *list)
        if (auto e = entryOf(*item.asDictionary())) out.push_back(std::move(*e));
    return out;
}

std::vector<Entry> normalWindows(const Platform::WindowServer& server) {
    return normalWindows(server.windowList(Platform::WindowListOption::onScreenOnly |
                                           Platform::WindowListOption::excludeDesktopElements));
}

} // namespace FrontWindowProbe
