#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Base/Image.h"

namespace Platform {

/// One row of a menu, described as data so that rules build menus without a widget toolkit and
/// tests can read what a person would have seen.
struct MenuItemSpec {
    std::string title;
    /// Answered by the presenter when this item is chosen; 0 is a valid tag.
    int tag = 0;
    bool enabled = true;
    bool checked = false;
    bool isSeparator = false;
    /// Set for an item that opens a submenu (which may be empty); such an item is never chosen itself.
    bool hasSubmenu = false;
    std::vector<MenuItemSpec> submenu;
    /// A small picture before the title; null for none.
    ImageRef icon;
    /// Shown in place of the item just before it while Alt is held during tracking.
    bool isAlternate = false;
    /// The key that, with the desktop's command modifier, does what the item does ("q"); shown beside
    /// the title. Empty for none.
    std::string keyEquivalent;

    bool operator==(const MenuItemSpec&) const = default;

    static MenuItemSpec item(std::string title, int tag) {
        MenuItemSpec s;
        s.title = std::move(title);
        s.tag = tag;
        return s;
    }
    static MenuItemSpec separator() {
        MenuItemSpec s;
        s.isSeparator = true;
        return s;
    }
    static MenuItemSpec menu(std::string title, std::vector<MenuItemSpec> items) {
        MenuItemSpec s;
        s.title = std::move(title);
        s.hasSubmenu = true;
        s.submenu = std::move(items);
        return s;
    }
    static MenuItemSpec alternate(std::string title, int tag) {
        MenuItemSpec s = item(std::move(title), tag);
        s.isAlternate = true;
        return s;
    }
};

struct MenuSpec {
    std::string title;
    std::vector<MenuItemSpec> items;
    bool operator==(const MenuSpec&) const = default;
};

/// The look of an alert; the raw values are the stored ones.
enum class AlertStyle { warning = 0, informational = 1, critical = 2 };

/// A modal alert described as data.
struct AlertSpec {
    AlertStyle style = AlertStyle::warning;
    std::string message;
    std::string informativeText;
    /// Button titles, left to right in reading order; the first answers `AlertResponse::firstButton`.
    std::vector<std::string> buttons;
    /// The button drawn as a destructive action; none for no such button.
    std::optional<int> destructiveButton;
    /// The button that Return chooses; none when Return chooses nothing.
    std::optional<int> returnKeyButton = 0;
    /// When set, the alert shows an editable one-line text field holding this text, focused.
    std::optional<std::string> textField;
    bool operator==(const AlertSpec&) const = default;
};

/// How an alert was closed: `firstButton + index` of the button chosen, and the text field's text
/// at that moment (empty without a field).
struct AlertResponse {
    static constexpr int firstButton = 1000;
    /// Closed without a button (the alert was dismissed by the window system).
    static constexpr int cancelled = 0;
    int code = cancelled;
    std::string text;
    bool operator==(const AlertResponse&) const = default;
    /// The index of the chosen button; none when no button was chosen.
    std::optional<int> buttonIndex() const {
        if (code < firstButton) return std::nullopt;
        return code - firstButton;
    }
};

} // namespace Platform
