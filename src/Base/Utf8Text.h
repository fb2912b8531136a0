#pragma once
#include <cstddef>
#include <string_view>

/// Cutting UTF-8 text to a number of bytes without splitting a character.
namespace Utf8Text {

/// The character boundary at or before byte `at` of `text` (its size when `at` is past its end). A
/// run of more continuation bytes than a character has is no UTF-8: it is cut where asked.
inline std::size_t boundaryBefore(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    const auto continuation = [&](std::size_t i) {
        return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    };
    std::size_t b = at;
    while (b > 0 && at - b < 3 && continuation(b))
        --b;
    return continuation(b) ? at : b;
}

/// The first `maxBytes` bytes of `text` or fewer, ending on a character boundary.
inline std::string_view head(std::string_view text, std::size_t maxBytes) {
    return text.substr(0, boundaryBefore(text, maxBytes));
}

/// The last `maxBytes` bytes of `text` or a few more, beginning on a character boundary.
inline std::string_view tail(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    return text.substr(boundaryBefore(text, text.size() - maxBytes));
}

} // namespace Utf8Text
