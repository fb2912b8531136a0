#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Actions/GlobalHotKey.h"
#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Icons/LiveIconKind.h"
#include "Engine/Icons/LiveIconTicker.h"
#include "UI/Bar/Panel/BarPlatform.h"

class IconGlyphs;
class SmallIconCache;
namespace Platform {
class AlertPresenter;
class Desktop;
class NotificationCenter;
class SystemIcons;
} // namespace Platform

/// The platform facilities the bars stand on, chosen by the composition root; those the bars'
/// windows stand on too come as one `BarPlatform`, which each window's services copy whole.
struct BarServices : BarPlatform {
    Platform::Desktop* desktop = nullptr;
    Platform::AlertPresenter* alerts = nullptr;
    /// Glyphs for the text on the live icons; without them the icons carry no text.
    std::shared_ptr<const IconGlyphs> glyphs;
    /// The apps drawn live (calendars and clocks); the live icon provider's own when none.
    std::optional<std::map<std::string, LiveIconKind>> liveApps;
    /// The system events that make the live icons stale (day, clock, time zone, wake).
    std::vector<LiveIconTicker::SystemEvent> liveIconEvents;
    /// Where the store notifications ("…DidChange") are posted; the default center when null.
    Platform::NotificationCenter* notifications = nullptr;
    /// Where the desktop's hot-key presses are routed; the bars make their own when null.
    GlobalHotKey::Router* hotKeyRouter = nullptr;
    /// The user's home folder (recent documents).
    std::string home;
    /// The folder of trashed items; the platform's when empty.
    std::string trashFolder;
    /// The path of the installed app with a bundle identifier; none when not found.
    std::function<std::optional<std::string>(const std::string& bundleID)> appPathForBundleID;
    /// The system's own pictures (generic app icon, the Trash).
    Platform::SystemIcons* icons = nullptr;
    /// The process's one cache of small file and app icons, shared with Settings and every other set
    /// of bars; the controller makes its own when none is given.
    std::shared_ptr<SmallIconCache> smallIcons;
    /// This program's own bundle identifier, never pinned.
    std::string ownBundleID = "com.tavrelin.app";
    /// The app's gate before every use of Accessibility; strict when null.
    OperatingModePolicy::SharedGate mode;
    /// The width of the empty bar's text in the application's font; none when null.
    std::function<double()> emptyTextWidth;

    /// The gate `mode` names, or one that is never normal.
    const OperatingModePolicy::Gate& gate() const {
        return mode ? *mode : *OperatingModePolicy::strictGate();
    }
    /// The width the empty bars make room for now; none without a measure.
    double measuredEmptyTextWidth() const { return emptyTextWidth ? emptyTextWidth() : 0; }
};
