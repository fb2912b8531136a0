#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/X11/X11Clients.h"

/// Window properties as the server hands them over, read without a connection: whatever another
/// client wrote there, each read answers a value or nothing, never more than the bytes hold.
namespace Platform::X11::Properties {

/// One property as the server answered it: its type (0 when the window has no such property), its
/// format (8, 16 or 32 bits per item) and its bytes.
struct Value {
    uint32_t type = 0;
    uint8_t format = 0;
    std::string bytes;
    bool operator==(const Value&) const = default;
};

/// The 32-bit items of a format-32 property; a trailing partial item is left out.
std::optional<std::vector<uint32_t>> cardinals(const Value& value);
/// The bytes of a format-8 property.
std::optional<std::string> text(const Value& value);
/// WM_CLASS: the instance name, then the class name, each ended by a NUL.
std::pair<std::string, std::string> wmClass(const std::string& text);

/// How texts of a server are read: the atoms of its text types (STRING is the same on every
/// server), and what reads the types this file does not (COMPOUND_TEXT), or nothing.
struct TextReading {
    uint32_t utf8String = 0;
    std::function<std::optional<std::string>(const Value&)> decodeOther;
};
/// A format-8 text as UTF-8, read by its type: UTF8_STRING as it is, STRING as Latin-1, any other
/// type by `reading.decodeOther`; none when it is no text that can be read.
std::optional<std::string> utf8Text(const Value& value, const TextReading& reading);

/// The properties a managed window is described by, in the order they are asked for.
struct ClientValues {
    Value pid, netWMName, wmName, wmClass, windowTypes, states, desktop, frameExtents, gtkApplicationID,
        kdeDesktopFileName, strutPartial, strut;
};
/// The window `id` as these properties describe it (geometry and mapping are read apart). A pid
/// that cannot be a process (0, or above the largest pid) reads as none. The title is the
/// _NET_WM_NAME where it can be read, else the WM_NAME, each read by its type.
X11Client client(uint32_t id, const ClientValues& values, const TextReading& reading = {});

/// Where a picture of _NET_WM_ICON starts: width, height, then the index of its first pixel.
struct IconPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::size_t firstPixel = 0;
    bool operator==(const IconPicture&) const = default;
};
/// The largest picture of the list that is at most `maxSide` on each side; pictures follow one
/// another as width, height, pixels, and the list ends at the first that does not fit in it.
std::optional<IconPicture> largestIcon(const std::vector<uint32_t>& data, uint32_t maxSide = 256);

} // namespace Platform::X11::Properties
