#pragma once
#include <vector>

/// Where a card of the Settings screens draws its dividers: after every row that is shown, except
/// the last row shown, so absent rows leave no doubled or trailing line.
namespace SettingsDividedLayout {

/// For each child (shown or not), whether a divider follows it.
std::vector<bool> dividersAfter(const std::vector<bool>& shown);

/// Dividers start under the row titles: the row's leading padding, the badge and the spacing.
inline constexpr int dividerInset = 12 + 26 + 10;

} // namespace SettingsDividedLayout
