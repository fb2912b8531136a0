/*
 * Finds the last shown row, then marks the shown rows before it: [yes, no, yes, no] marks only row
 * 0.
 */
#include "UI/Settings/SettingsDividedLayout.h"

namespace SettingsDividedLayout {

std::vector<bool> dividersAfter(const std::vector<bool>& shown) {
    std::vector<bool> out(shown.size(), false);
    int last = -1;
    for (int i = 0; i < static_cast<int>(shown.size()); ++i)
        if (shown[i]) last = i;
    for (int i = 0; i < last; ++i)
        out[i] = shown[i];
    return out;
}

} // namespace SettingsDividedLayout
