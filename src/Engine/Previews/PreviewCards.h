#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Previews/PreviewCard.h"
#include "Model/MinimizedWindowInfo.h"
#include "Model/WindowInfo.h"

/// Picks the windows of one app on one display out of a snapshot and makes the preview's cards:
/// open windows first, in snapshot order, then minimized ones, most recently minimized first.
namespace PreviewCards {

/// The Accessibility title of a visible window, looked up by the caller; asked only for windows
/// whose own title is not usable.
using AXTitleLookup = std::function<std::optional<std::string>(uint32_t windowID)>;

std::vector<WindowInfo> windows(const std::vector<WindowInfo>& windows, int32_t pid, uint32_t displayID);

std::vector<MinimizedWindowInfo> minimizedWindows(const std::vector<MinimizedWindowInfo>& windows,
                                                  int32_t pid, uint32_t displayID);

std::vector<PreviewCard> build(const std::vector<WindowInfo>& visible,
                               const std::vector<MinimizedWindowInfo>& minimized,
                               const AXTitleLookup& axTitle);

std::vector<PreviewCard> build(const std::vector<WindowInfo>& windows, const AXTitleLookup& axTitle);

/// True when something other than blanks and line breaks is left after trimming both ends.
bool isUsableTitle(const std::string& title);

} // namespace PreviewCards
