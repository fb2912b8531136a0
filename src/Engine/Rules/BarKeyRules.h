#pragma once
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Base/PlistValue.h"
#include "Model/BarKey.h"

/// Turns the window server's managed-display-spaces list into desktops per display, and lists the
/// bars a settings pane can edit.
namespace BarKeyRules {

struct Display {
    std::string uuid;
    std::string name;
};

/// One Space dictionary to a row; none when its id or type is missing or not a number.
std::optional<DesktopRow> row(const Platform::PlistValue& space);

/// `spaces` is the managed-display-spaces array: dictionaries with "Display Identifier", "Spaces" and
/// "Current Space". Displays that no entry serves are left out of the result.
std::unordered_map<std::string, DisplayDesktops> parse(const Platform::PlistValue& spaces,
                                                       const std::vector<std::string>& displayUUIDs,
                                                       const std::optional<std::string>& mainUUID);

/// One choice per ordinary desktop, in display order then desktop order.
std::vector<BarChoice> choices(const std::vector<Display>& displays,
                               const std::unordered_map<std::string, DisplayDesktops>& desktops);

/// The bar a chooser starts on: the pointer's bar, else the main display's, else the first choice.
std::optional<BarKey> defaultKey(const std::vector<BarChoice>& choices, const std::optional<BarKey>& pointer,
                                 const std::optional<BarKey>& main);

} // namespace BarKeyRules
