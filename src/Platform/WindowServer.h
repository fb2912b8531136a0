#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/PlistValue.h"
#include "Base/SpaceType.h"

namespace Platform {

/// Options of a window-list query; they combine as bits.
namespace WindowListOption {
inline constexpr uint32_t allWindows = 0;
inline constexpr uint32_t onScreenOnly = 1;
inline constexpr uint32_t excludeDesktopElements = 16;
} // namespace WindowListOption

/// Keys of one window-list entry. Any key may be missing or hold a value of another kind, so
/// readers check both.
namespace WindowKey {
inline constexpr const char* number = "windowNumber";   // integer
inline constexpr const char* ownerPID = "ownerPID";     // integer
inline constexpr const char* ownerName = "ownerName";   // string
inline constexpr const char* name = "windowName";       // string (only with screen-capture access)
inline constexpr const char* bounds = "bounds";         // dictionary of X, Y, Width, Height (y down)
inline constexpr const char* layer = "layer";           // integer
inline constexpr const char* alpha = "alpha";           // double
inline constexpr const char* isOnScreen = "isOnScreen"; // Bool
} // namespace WindowKey

/// Keys of a bounds dictionary.
namespace BoundsKey {
inline constexpr const char* x = "X";
inline constexpr const char* y = "Y";
inline constexpr const char* width = "Width";
inline constexpr const char* height = "Height";
} // namespace BoundsKey

/// Field names of the managed-display-spaces list: one dictionary per display entry.
namespace SpacesKey {
inline constexpr const char* displayIdentifier = "Display Identifier"; // UUID text, or "Main"
inline constexpr const char* spaces = "Spaces";                        // array of Space dictionaries
inline constexpr const char* currentSpace = "Current Space";           // Space dictionary
inline constexpr const char* managedSpaceID = "ManagedSpaceID";        // integer
inline constexpr const char* id64 = "id64";                            // integer
inline constexpr const char* type = "type";                            // integer, see SpaceType
inline constexpr const char* uuid = "uuid"; // text; empty for a display's first desktop
inline constexpr const char* mainIdentifier = "Main";
} // namespace SpacesKey

/// The fields of one window-list entry that a quick change check compares. Number, owner and
/// layer are passed as the entry holds them (absent or of another kind alike); the bounds only
/// when they read as a rectangle. `isEntry` is false for a list element that is no dictionary.
struct WindowSignatureEntry {
    bool isEntry = true;
    PlistValue number, ownerPID, layer;
    std::optional<Rect> bounds;
};

/// One listed window as a reader that keeps entries between reads sees it: the window (the server's
/// own key, whatever its entry says) and the revision of its entry, which changes whenever anything
/// in the entry may have.
struct WindowStamp {
    uint32_t window = 0;
    uint64_t revision = 0;
    bool operator==(const WindowStamp&) const = default;
};

/// The window list told against what a reader holds: every listed window front to back, and the
/// entries of only those whose stamp the reader did not know, each with its index in `windows`
/// (ascending).
struct WindowListUpdate {
    std::vector<WindowStamp> windows;
    std::vector<std::pair<size_t, PlistValue>> entries;
};

/// The space mask that asks for every Space a window lies in.
inline constexpr int allSpacesMask = 7;

/// The window server: windows, displays and Spaces. All rectangles are global with the origin at
/// the top left of the main display and y growing downwards. Answers are snapshots; every call
/// reads afresh. Safe to call from any thread.
class WindowServer {
  public:
    virtual ~WindowServer() = default;

    /// Window-list entries (dictionaries keyed by `WindowKey`), front to back. An absent value
    /// means the window server gave no answer.
    virtual PlistValue windowList(uint32_t options) const = 0;

    /// `windowList(options)` as stamps, with the entries of the windows whose stamp `known` does
    /// not hold: a reader that keeps entries reads only those of windows that came or changed.
    /// Absent when the window server gave no answer.
    virtual std::optional<WindowListUpdate>
    windowListUpdate(uint32_t options, const std::function<bool(const WindowStamp&)>& known) const = 0;

    /// The signature fields of `windowList(options)`, entry for entry; absent when the window
    /// server gave no answer. Backends that can answer without building whole entries override it.
    virtual std::optional<std::vector<WindowSignatureEntry>> windowSignatures(uint32_t options) const {
        const PlistValue list = windowList(options);
        const auto* entries = list.asArray();
        if (!entries) return std::nullopt;
        std::vector<WindowSignatureEntry> out;
        out.reserve(entries->size());
        for (const auto& value : *entries)
            out.push_back(signatureOf(value));
        return out;
    }
    static WindowSignatureEntry signatureOf(const PlistValue& entry) {
        WindowSignatureEntry s;
        const auto* d = entry.asDictionary();
        if (!d) {
            s.isEntry = false;
            return s;
        }
        auto field = [d](const char* key) {
            auto it = d->find(key);
            return it == d->end() ? PlistValue() : it->second;
        };
        s.number = field(WindowKey::number);
        s.ownerPID = field(WindowKey::ownerPID);
        s.layer = field(WindowKey::layer);
        s.bounds = rectFromBounds(field(WindowKey::bounds));
        return s;
    }

    /// The ids of the active displays, in the window server's order.
    virtual std::vector<uint32_t> activeDisplays() const = 0;
    /// A display's bounds; the zero rectangle for an unknown display.
    virtual Rect displayBounds(uint32_t displayID) const = 0;
    /// The display holding the menu bar (the origin of the global space); 0 when there is none.
    virtual uint32_t mainDisplay() const = 0;
    /// The canonical UUID text of a display; absent when it has none.
    virtual std::optional<std::string> displayUUID(uint32_t displayID) const = 0;

    /// The managed-display-spaces list (array of dictionaries keyed by `SpacesKey`); absent when
    /// the window server gives no answer.
    virtual PlistValue managedDisplaySpaces() const = 0;
    /// The ids of the Spaces holding the given windows, as an array of integers.
    virtual PlistValue spacesForWindows(const std::vector<uint32_t>& windowIDs, int mask) const = 0;

    /// Whether this process may capture the screen, asked without prompting.
    virtual bool screenCaptureAccess() const = 0;
    /// Asks for screen-capture access (the system may prompt); answers the access now.
    virtual bool requestScreenCaptureAccess() = 0;

    /// A bounds dictionary as a rectangle; absent unless all four numbers are there.
    static std::optional<Rect> rectFromBounds(const PlistValue& bounds) {
        const auto* d = bounds.asDictionary();
        if (!d) return std::nullopt;
        auto num = [d](const char* key) -> std::optional<double> {
            auto it = d->find(key);
            return it == d->end() ? std::nullopt : it->second.asNumber();
        };
        auto x = num(BoundsKey::x), y = num(BoundsKey::y), w = num(BoundsKey::width),
             h = num(BoundsKey::height);
        if (!x || !y || !w || !h) return std::nullopt;
        return Rect{*x, *y, *w, *h};
    }
    static PlistValue boundsValue(const Rect& r) {
        return PlistValue::Dictionary{{BoundsKey::x, r.x},
                                      {BoundsKey::y, r.y},
                                      {BoundsKey::width, r.width},
                                      {BoundsKey::height, r.height}};
    }
};

} // namespace Platform
