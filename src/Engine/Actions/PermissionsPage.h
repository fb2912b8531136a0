#pragma once
#include <array>
#include <optional>

/// The pages of the Permissions window; the raw values are the page numbers.
enum class PermissionsPage { welcome = 0, accessibility = 1, screenRecording = 2, done = 3 };

inline constexpr std::array<PermissionsPage, 4> allPermissionsPages = {
    PermissionsPage::welcome, PermissionsPage::accessibility, PermissionsPage::screenRecording,
    PermissionsPage::done};

inline int rawValue(PermissionsPage page) {
    return static_cast<int>(page);
}

/// The page numbered `raw`; none outside 0 to 3.
inline std::optional<PermissionsPage> permissionsPageFromRaw(int raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<PermissionsPage>(raw);
}
