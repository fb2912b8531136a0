/*
 * Decodes raw window properties into typed values, keeping no state between calls. The client
 * function sends each property through cardinals, text or utf8Text, which check type and format
 * before they touch the bytes. One that fails the check yields nothing, so its field keeps its
 * default or a second property is tried, and the others are still read. The icon search works
 * apart, on a plain list of 32-bit items.
 */
#include "Platform/X11/X11Properties.h"

#include <QString>
#include <cstring>
#include <limits>

namespace Platform::X11::Properties {

namespace {
/// The predefined atom STRING: Latin-1 text.
constexpr uint32_t stringType = 31;
} // namespace

std::optional<std::vector<uint32_t>> cardinals(const Value& value) {
    if (value.type == 0 || value.format != 32) return std::nullopt;
    // The division drops a partial item: 10 bytes make 2 items, and only 8 bytes are copied.
    std::vector<uint32_t> out(value.bytes.size() / 4);
    if (!out.empty()) std::memcpy(out.data(), value.bytes.data(), out.size() * 4);
    return out;
}

std::optional<std::string> text(const Value& value) {
    if (value.type == 0 || value.format != 8) return std::nullopt;
    return value.bytes;
}

std::optional<std::string> utf8Text(const Value& value, const TextReading& reading) {
    if (value.type == 0 || value.format != 8) return std::nullopt;
    if (reading.utf8String != 0 && value.type == reading.utf8String) return value.bytes;
    if (value.type == stringType)
        return QString::fromLatin1(value.bytes.data(), static_cast<qsizetype>(value.bytes.size()))
            .toStdString();
    if (reading.decodeOther) return reading.decodeOther(value);
    return std::nullopt;
}

std::pair<std::string, std::string> wmClass(const std::string& text) {
    const auto nul = text.find('\0');
    std::string instance = text.substr(0, nul);
    // Without a NUL the whole text is the instance and the class stays empty.
    if (nul == std::string::npos) return {std::move(instance), {}};
    const std::string rest = text.substr(nul + 1);
    return {std::move(instance), rest.substr(0, rest.find('\0'))};
}

X11Client client(uint32_t id, const ClientValues& v, const TextReading& reading) {
    X11Client cl;
    cl.id = id;
    // A larger number would turn negative in the cast, so the field keeps its default instead.
    if (auto pid = cardinals(v.pid);
        pid && !pid->empty() && pid->front() <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        cl.pid = static_cast<int32_t>(pid->front());
    if (auto t = utf8Text(v.netWMName, reading))
        cl.title = std::move(t);
    else
        cl.title = utf8Text(v.wmName, reading);
    if (auto cls = text(v.wmClass)) std::tie(cl.wmInstance, cl.wmClass) = wmClass(*cls);
    cl.types = cardinals(v.windowTypes).value_or(std::vector<uint32_t>{});
    cl.states = cardinals(v.states).value_or(std::vector<uint32_t>{});
    // All bits set means every desktop, kept as -1 so that it cannot be taken for an index.
    if (auto d = cardinals(v.desktop); d && !d->empty())
        cl.desktop = d->front() == 0xffffffffu ? -1 : static_cast<int64_t>(d->front());
    if (auto e = cardinals(v.frameExtents); e && e->size() >= 4)
        for (std::size_t k = 0; k < 4; ++k)
            cl.extents[k] = (*e)[k];
    if (auto a = text(v.gtkApplicationID))
        cl.appID = *a;
    else if (auto k = text(v.kdeDesktopFileName))
        cl.appID = *k;
    cl.strut = StrutRules::read(cardinals(v.strutPartial), cardinals(v.strut));
    return cl;
}

std::optional<IconPicture> largestIcon(const std::vector<uint32_t>& data, uint32_t maxSide) {
    std::optional<IconPicture> best;
    uint64_t bestArea = 0;
    for (std::size_t i = 0; i + 2 <= data.size();) {
        const uint64_t w = data[i], h = data[i + 1];
        const uint64_t left = data.size() - i - 2;
        // Each side is checked first, so the product cannot overflow.
        if (w == 0 || h == 0 || w > left || h > left || w * h > left) break;
        // Strictly larger, so the first of two equal pictures wins.
        if (w <= maxSide && h <= maxSide && w * h > bestArea) {
            best = IconPicture{static_cast<uint32_t>(w), static_cast<uint32_t>(h), i + 2};
            bestArea = w * h;
        }
        // Pictures over maxSide are stepped over too. After a 2 by 2 picture at index 0, whose
        // pixels start at 2, the next header is at 6.
        i += 2 + static_cast<std::size_t>(w * h);
    }
    return best;
}

} // namespace Platform::X11::Properties
