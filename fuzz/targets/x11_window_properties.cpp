// Window properties as the X11 desktop decodes them: whatever bytes another client put there, a
// window reads as a client with what could be read, and an icon list never reads past its end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Platform/X11/X11Properties.h"

namespace Properties = Platform::X11::Properties;

namespace {

Properties::Value windowPropertyValue(FuzzSupport::Bytes& in) {
    Properties::Value v;
    const std::uint8_t shape = in.byte();
    v.type = shape % 5 == 0 ? 0 : 6;
    v.format = (shape / 5) % 4 == 0 ? 8 : (shape / 5) % 4 == 1 ? 32 : (shape / 5) % 4 == 2 ? 16 : in.byte();
    v.bytes = in.text(48);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::Bytes in(data, size);
    Properties::ClientValues values;
    for (Properties::Value* v : {&values.pid, &values.netWMName, &values.wmName, &values.wmClass,
                                 &values.windowTypes, &values.states, &values.desktop, &values.frameExtents,
                                 &values.gtkApplicationID, &values.kdeDesktopFileName})
        *v = windowPropertyValue(in);
    const auto client = Properties::client(42, values);
    FUZZ_CHECK(client.id == 42 && client.pid >= 0);
    FUZZ_CHECK(client.desktop >= -1);
    FUZZ_CHECK(client.wmInstance.find('\0') == std::string::npos &&
               client.wmClass.find('\0') == std::string::npos);
    if (const auto cards = Properties::cardinals(values.windowTypes)) FUZZ_CHECK(client.types == *cards);
    if (auto t = Properties::text(values.wmClass)) {
        // Written back as the property holds it, the names read as themselves.
        const auto [instance, cls] = Properties::wmClass(*t);
        const std::string again = instance + '\0' + cls + '\0';
        FUZZ_CHECK(Properties::wmClass(again) == std::make_pair(instance, cls));
    }

    std::vector<std::uint32_t> icon;
    const std::string rest = in.rest();
    for (std::size_t i = 0; i + 4 <= rest.size(); i += 4)
        icon.push_back(static_cast<std::uint8_t>(rest[i]) |
                       static_cast<std::uint32_t>(static_cast<std::uint8_t>(rest[i + 1])) << 8 |
                       static_cast<std::uint32_t>(static_cast<std::uint8_t>(rest[i + 2])) << 16 |
                       static_cast<std::uint32_t>(static_cast<std::uint8_t>(rest[i + 3])) << 24);
    // Small sides are likely, so that pictures that fit are found as often as ones that do not.
    for (std::size_t i = 0; i < icon.size() && i < 4; ++i)
        icon[i] %= 7;
    if (const auto pic = Properties::largestIcon(icon)) {
        FUZZ_CHECK(pic->width > 0 && pic->height > 0 && pic->width <= 256 && pic->height <= 256);
        FUZZ_CHECK(pic->firstPixel >= 2 &&
                   pic->firstPixel + std::size_t(pic->width) * pic->height <= icon.size());
        FUZZ_CHECK(icon[pic->firstPixel - 2] == pic->width && icon[pic->firstPixel - 1] == pic->height);
    }
    return 0;
}
