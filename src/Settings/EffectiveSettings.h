#pragma once
#include <optional>

#include "Model/HidingMode.h"
#include "Model/KeyCombo.h"
#include "Model/SecondClick.h"

/// The settings the bar coordinator reads together, each as its reader in Preferences gives it.
struct EffectiveSettings {
    HidingMode hidingMode = HidingMode::off;
    bool fadeUntilHovered = false;
    bool glassEffect = true;
    std::optional<KeyCombo> toggleBarsShortcut;
    bool showRecentApps = true;
    bool showMinimizedWindows = false;
    bool showNotificationBadges = true;
    SecondClick secondClick = SecondClick::sendBack;

    bool operator==(const EffectiveSettings&) const = default;
};
