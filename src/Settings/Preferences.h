#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Model/HidingMode.h"
#include "Model/KeyCombo.h"
#include "Model/MultiWindowClick.h"
#include "Model/OperatingMode.h"
#include "Model/SecondClick.h"
#include "Platform/Defaults.h"
#include "Settings/EffectiveSettings.h"
#include "Settings/SettingRanges.h"

/// The typed reader and writer of every user setting. Each read goes to the defaults domain afresh
/// and turns a missing, damaged or out-of-range value into the setting's default, so nothing bad
/// reaches the bars; each write stores the value in the form the reader takes back. Every change
/// is heard by the observers below, so nobody needs to poll.
class Preferences {
  public:
    /// The keys of the settings in the domain.
    struct Keys {
        static constexpr const char* setupCompleted = "setupCompleted";
        static constexpr const char* setupResumeStep = "setupResumeStep";
        static constexpr const char* onboardingCompleted = "onboardingCompleted";
        static constexpr const char* screenRecordingDeclined = "screenRecordingDeclined";
        static constexpr const char* screenRecordingInitialCaptureDone = "screenRecordingInitialCaptureDone";
        static constexpr const char* screenRecordingRequestedBefore = "screenRecordingRequestedBefore";
        static constexpr const char* operatingMode = "operatingMode";
        static constexpr const char* hidingMode = "hidingMode";
        static constexpr const char* secondClick = "secondClick";
        static constexpr const char* multiWindowClick = "multiWindowClick";
        static constexpr const char* fadeUntilHovered = "fadeUntilHovered";
        static constexpr const char* glassEffect = "glassEffect";
        static constexpr const char* toggleBarsShortcut = "toggleBarsShortcut";
        static constexpr const char* showRecentApps = "showRecentApps";
        static constexpr const char* recentAppCount = "recentAppCount";
        static constexpr const char* showMinimizedWindows = "showMinimizedWindows";
        static constexpr const char* showNotificationBadges = "showNotificationBadges";
        static constexpr const char* showBarOnDockDisplay = "showBarOnDockDisplay";
        static constexpr const char* onlyRealWindows = "onlyRealWindows";
        static constexpr const char* normalAppsOnly = "normalAppsOnly";
        static constexpr const char* iconSize = "iconSize";
        static constexpr const char* digitalClock = "digitalClock";
        static constexpr const char* leaveStripVisible = "leaveStripVisible";
        static constexpr const char* showDownloads = "showDownloads";
        static constexpr const char* foldersPerDisplay = "foldersPerDisplay";
        static constexpr const char* showTrash = "showTrash";
        static constexpr const char* showShortcuts = "showShortcuts";
        static constexpr const char* betaUpdates = "betaUpdates";
    };

    explicit Preferences(std::shared_ptr<Platform::Defaults> defaults);

    const std::shared_ptr<Platform::Defaults>& defaults() const { return defaults_; }

    bool setupCompleted() const;
    bool onboardingCompleted() const;
    bool screenRecordingDeclined() const;
    bool screenRecordingInitialCaptureDone() const;
    bool screenRecordingRequestedBefore() const;
    bool fadeUntilHovered() const;
    bool glassEffect() const;
    bool showRecentApps() const;
    bool showMinimizedWindows() const;
    bool showNotificationBadges() const;
    bool showBarOnDockDisplay() const;
    MultiWindowClick multiWindowClick() const;
    bool onlyRealWindows() const;
    /// One of the sizes of `IconSizeRange`.
    double iconSize() const;
    bool normalAppsOnly() const;
    bool digitalClock() const;
    bool leaveStrip() const;
    /// Inside `RecentAppCountRange`.
    int recentAppCount() const;
    bool showDownloads() const;
    bool foldersPerDisplay() const;
    bool showTrash() const;
    bool showShortcuts() const;
    bool betaUpdates() const;
    HidingMode hidingMode() const;
    SecondClick secondClick() const;
    /// Nothing until a mode was chosen, or when the stored one is unreadable.
    std::optional<OperatingMode> operatingMode() const;

    /// Nothing when unset, unreadable or not usable (see KeyCombo::problem).
    std::optional<KeyCombo> toggleBarsShortcut() const;
    /// Nothing removes the setting.
    void setToggleBarsShortcut(const std::optional<KeyCombo>& combo);
    /// Nothing removes the setting.
    void setSetupResumeStep(const std::optional<std::string>& step);

    void setSetupCompleted(bool on);
    void setOnboardingCompleted(bool on);
    void setScreenRecordingDeclined(bool on);
    void setScreenRecordingInitialCaptureDone(bool on);
    void setScreenRecordingRequestedBefore(bool on);
    void setFadeUntilHovered(bool on);
    void setGlassEffect(bool on);
    void setShowRecentApps(bool on);
    void setShowMinimizedWindows(bool on);
    void setShowNotificationBadges(bool on);
    void setShowBarOnDockDisplay(bool on);
    void setOnlyRealWindows(bool on);
    void setNormalAppsOnly(bool on);
    void setDigitalClock(bool on);
    void setLeaveStrip(bool on);
    void setShowDownloads(bool on);
    void setFoldersPerDisplay(bool on);
    void setShowTrash(bool on);
    void setShowShortcuts(bool on);
    void setBetaUpdates(bool on);
    /// Stored snapped to `IconSizeRange`.
    void setIconSize(double size);
    /// Stored cut to `RecentAppCountRange`.
    void setRecentAppCount(double count);
    void setMultiWindowClick(MultiWindowClick click);
    void setSecondClick(SecondClick click);
    void setHidingMode(HidingMode mode);
    void setOperatingMode(OperatingMode mode);

    EffectiveSettings effective() const;

    /// Calls `handler` after each change of the setting stored under `key`, on the writing thread;
    /// the handler reads the typed value afresh. Keys are those of `Keys`.
    [[nodiscard]] Platform::ObserverToken observe(const std::string& key,
                                                  std::function<void()> handler) const;
    /// Calls `handler` with the key after each change of any setting.
    [[nodiscard]] Platform::ObserverToken
    observeAll(std::function<void(const std::string& key)> handler) const;

    /// A Boolean setting: a stored Bool, or the integer 0 or 1; anything else gives `fallback`.
    static bool readBool(const Platform::Defaults& defaults, const std::string& key, bool fallback);

  private:
    bool boolSetting(const char* key, bool fallback) const { return readBool(*defaults_, key, fallback); }
    const std::string* stringSetting(const char* key, Platform::PlistValue& holder) const;
    void setBool(const char* key, bool on);
    void setText(const char* key, std::string_view text);

    std::shared_ptr<Platform::Defaults> defaults_;
};
