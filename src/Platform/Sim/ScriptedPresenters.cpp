/*
 * Plays a person's part in menus, alerts and the status item's menu. The two presenters record
 * what they are shown, run their hook and only then look at the front of their script, so a hook
 * can still queue the answer for what is open. A scripted title is spent even when it matches
 * nothing; it then goes to the misses. The status item has no script: its caller names the title
 * directly. Menu choices go through one search, which sees just the items shown for the Alt state.
 */
#include "Platform/Sim/ScriptedPresenters.h"

#include <algorithm>

namespace Platform::Sim {

namespace {

/// The items a person sees at one level: an alternate item takes its predecessor's place while
/// Alt is held and is hidden otherwise.
std::vector<const MenuItemSpec*> shownMenuLevel(const std::vector<MenuItemSpec>& items, bool altHeld) {
    // The pointers lead into `items`, so the result is good only while that vector lives
    // unchanged.
    std::vector<const MenuItemSpec*> out;
    for (const auto& item : items) {
        if (!item.isAlternate) {
            out.push_back(&item);
        } else if (altHeld && !out.empty()) {
            // With several alternates in a row the last one wins. An alternate with no item before
            // it is left out even with Alt held.
            out.back() = &item;
        }
    }
    return out;
}

void collectMenuTitles(const std::vector<MenuItemSpec>& items, bool altHeld, const std::string& prefix,
                       std::vector<std::string>& out) {
    for (const MenuItemSpec* item : shownMenuLevel(items, altHeld)) {
        if (item->isSeparator) {
            out.push_back(prefix + "-");
            continue;
        }
        out.push_back(prefix + item->title);
        if (item->hasSubmenu) collectMenuTitles(item->submenu, altHeld, prefix + item->title + " > ", out);
    }
}

const MenuItemSpec* findChoosableItem(const std::vector<MenuItemSpec>& items, bool altHeld,
                                      const std::string& title) {
    for (const MenuItemSpec* item : shownMenuLevel(items, altHeld)) {
        // A disabled item with a submenu is skipped whole, so nothing inside it can be chosen
        // either.
        if (item->isSeparator || !item->enabled) continue;
        if (item->hasSubmenu) {
            // The search goes depth first from the top, so of two items with the same title the
            // first is chosen. An item with a submenu is searched but is itself no choice.
            if (auto* inner = findChoosableItem(item->submenu, altHeld, title)) return inner;
            continue;
        }
        if (item->title == title) return item;
    }
    return nullptr;
}

} // namespace

std::vector<std::string> visibleMenuTitles(const MenuSpec& menu, bool altHeld) {
    std::vector<std::string> out;
    collectMenuTitles(menu.items, altHeld, "", out);
    return out;
}

void ScriptedMenuPresenter::chooseNext(std::string title) {
    script_.push_back(std::move(title));
}

void ScriptedMenuPresenter::dismissNext() {
    script_.push_back(std::nullopt);
}

std::optional<int> ScriptedMenuPresenter::popUp(const MenuSpec& menu, Point topLeft) {
    shown_.push_back({menu, topLeft});
    if (onShow) onShow(menu);
    if (script_.empty()) return std::nullopt;
    const std::optional<std::string> want = std::move(script_.front());
    script_.pop_front();
    // An empty entry is a scripted dismissal and does not count as a miss.
    if (!want) return std::nullopt;
    if (const MenuItemSpec* item = findChoosableItem(menu.items, altHeld_, *want)) return item->tag;
    misses_.push_back(*want);
    return std::nullopt;
}

Size ScriptedMenuPresenter::menuSize(const MenuSpec& menu) {
    // Two items around one separator give 10 + 22 + 10 + 22 = 64. Submenu contents add nothing.
    double height = 10;
    for (const MenuItemSpec* item : shownMenuLevel(menu.items, altHeld_))
        height += item->isSeparator ? 10 : 22;
    return {200, height};
}

void ScriptedAlertPresenter::answerNext(std::string buttonTitle, std::optional<std::string> text) {
    script_.push_back({std::move(buttonTitle), std::move(text)});
}

AlertResponse ScriptedAlertPresenter::run(const AlertSpec& alert) {
    shown_.push_back(alert);
    if (onShow) onShow(alert);
    AlertResponse response;
    const std::string initialText = alert.textField.value_or("");
    if (script_.empty()) {
        ++unscripted_;
        const auto ret = alert.returnKeyButton;
        // An index outside the buttons leaves the code at its default instead of naming a button
        // that does not exist.
        if (ret && *ret >= 0 && *ret < static_cast<int>(alert.buttons.size()))
            response.code = AlertResponse::firstButton + *ret;
        response.text = initialText;
        return response;
    }
    Answer answer = std::move(script_.front());
    script_.pop_front();
    auto it = std::find(alert.buttons.begin(), alert.buttons.end(), answer.button);
    if (it == alert.buttons.end()) {
        misses_.push_back(answer.button);
        response.text = initialText;
        return response;
    }
    response.code = AlertResponse::firstButton + static_cast<int>(it - alert.buttons.begin());
    // Without a text field the scripted text is dropped; with one, an answer that scripts no text
    // keeps the field's initial text.
    response.text = alert.textField ? answer.text.value_or(initialText) : std::string();
    return response;
}

bool SimStatusItem::trigger(const std::string& title) {
    if (!visible_ || !available_) return false;
    if (onWillOpen) onWillOpen();
    // The lookup follows the hook, so a menu the hook sets is the one searched. Alt counts as
    // released, so alternate items cannot be chosen here.
    const MenuItemSpec* item = findChoosableItem(menu_.items, false, title);
    if (!item) return false;
    if (onChoose) onChoose(item->tag);
    return true;
}

} // namespace Platform::Sim
