/*
 * Walks another app's menu bar through Accessibility, from the top-level titles to the menus under
 * them and then their items. Every element gets a messaging timeout before it is questioned, which
 * bounds a single request, while a deadline checked between requests bounds the walk as a whole.
 * The mode gate is asked before any element is made.
 */
#include "Engine/Actions/AppMenuLookup.h"

#include "Engine/Actions/OperatingModePolicy.h"

using Platform::AXElement;
using Platform::AXName::title;

namespace AppMenuLookup {
namespace {

// None when the title cannot be read or is not text, and an empty string when it is blank; neither
// equals a title searched for.
std::optional<std::string> trimmedTitle(Platform::Accessibility& ax, const AXElement& element) {
    const auto result = ax.copyAttribute(element, title);
    const std::string* text = result.ok() ? result.value.asString() : nullptr;
    if (!text) return std::nullopt;
    const auto first = text->find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text->substr(first, text->find_last_not_of(" \t") - first + 1);
}

} // namespace

std::vector<AXElement> children(Platform::Accessibility& ax, const AXElement& element) {
    const auto result = ax.copyAttribute(element, Platform::AXName::children);
    const auto* list = result.ok() ? result.value.asElements() : nullptr;
    if (!list) return {};
    for (const auto& child : *list)
        ax.setMessagingTimeout(child, Platform::Accessibility::messagingTimeout);
    return *list;
}

std::optional<AXElement> newWindowItem(Platform::Accessibility& ax, const Platform::Clock& clock, int32_t pid,
                                       const OperatingModePolicy::Gate& mode) {
    if (mode.current() == EffectiveMode::strict) return std::nullopt;
    // Set once, so all menus share the same 0.5 s. A request already begun is not cut short, so
    // the search can run somewhat past it.
    const double until = clock.uptime() + deadline;
    const AXElement app = ax.applicationElement(pid);
    ax.setMessagingTimeout(app, Platform::Accessibility::messagingTimeout);
    const auto bar = ax.copyAttribute(app, Platform::AXName::menuBar);
    const auto menuBar = bar.ok() ? bar.value.asElement() : std::nullopt;
    if (!menuBar) return std::nullopt;
    ax.setMessagingTimeout(*menuBar, Platform::Accessibility::messagingTimeout);

    for (const auto& top : children(ax, *menuBar)) {
        if (clock.uptime() >= until) return std::nullopt;
        if (trimmedTitle(ax, top) != "File") continue;
        // The children of a menu bar entry are menus and the items lie one level deeper, hence the
        // two loops. Submenus are not entered, and a "File" menu without a match does not end the
        // search.
        for (const auto& menu : children(ax, top))
            for (const auto& item : children(ax, menu)) {
                if (clock.uptime() >= until) return std::nullopt;
                const auto itemTitle = trimmedTitle(ax, item);
                const auto enabled = ax.copyAttribute(item, Platform::AXName::enabled);
                // An item whose enabled state cannot be read is tried all the same.
                if (enabled.ok() && enabled.value.asBool() == false) continue;
                if (itemTitle == "New Window") return item;
            }
    }
    return std::nullopt;
}

} // namespace AppMenuLookup
