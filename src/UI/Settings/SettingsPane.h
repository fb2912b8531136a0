/*
 * Gives each pane of the Settings window its texts: a raw value, a shown title and a symbol name.
 * The raw value also names the pane's widget and, behind a fixed prefix, its toolbar item, so a
 * changed raw value changes both. The symbol names are keys of the glyph table in SettingsSymbols.
 */
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

/// The panes of the Settings window, in toolbar order; the raw values are their texts.
enum class SettingsPane { general, bar, windows, clicks, permissions };

inline constexpr std::array<SettingsPane, 5> allSettingsPanes{SettingsPane::general, SettingsPane::bar,
                                                              SettingsPane::windows, SettingsPane::clicks,
                                                              SettingsPane::permissions};

// The results are string literals, so the views stay valid for the whole run and end in a zero
// byte. SettingsView relies on that when it passes data() on as a C string.
inline std::string_view rawValue(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::general:
        return "general";
    case SettingsPane::bar:
        return "bar";
    case SettingsPane::windows:
        return "windows";
    case SettingsPane::clicks:
        return "clicks";
    case SettingsPane::permissions:
        return "permissions";
    }
    // Reached only by a value outside the five enumerators.
    return "general";
}

inline std::string_view title(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::general:
        return "General";
    case SettingsPane::bar:
        return "Bar";
    case SettingsPane::windows:
        return "Windows";
    case SettingsPane::clicks:
        return "Clicks";
    case SettingsPane::permissions:
        return "Permissions";
    }
    return "General";
}

inline std::string_view symbol(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::general:
        return "gearshape";
    case SettingsPane::bar:
        return "dock.rectangle";
    case SettingsPane::windows:
        return "macwindow";
    case SettingsPane::clicks:
        return "cursorarrow.click";
    case SettingsPane::permissions:
        return "lock.shield";
    }
    return "gearshape";
}

/// The toolbar item identifier of a pane.
inline std::string identifier(SettingsPane pane) {
    return "TavrelinSettings." + std::string(rawValue(pane));
}
