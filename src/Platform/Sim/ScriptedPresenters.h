#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/MenuPresenter.h"

namespace Platform::Sim {

/// The titles a person sees in a menu, top to bottom, separators as "-" and submenu items
/// as "Parent > Child"; while `altHeld`, alternate items stand in place of the item before them.
std::vector<std::string> visibleMenuTitles(const MenuSpec& menu, bool altHeld = false);

/// A menu presenter for tests and unattended runs: records every menu shown and answers what the
/// script says, by item title, as a person clicking would (disabled, hidden or missing items
/// cannot be chosen: the menu then closes without a choice and the miss is recorded).
class ScriptedMenuPresenter final : public MenuPresenter {
  public:
    struct Shown {
        MenuSpec menu;
        Point topLeft;
        bool operator==(const Shown&) const = default;
    };

    /// The next menu shown answers the item with this title (found in submenus too).
    void chooseNext(std::string title);
    /// The next menu shown closes without a choice.
    void dismissNext();
    /// Alt held while menus are shown: alternate items replace the items before them.
    void setAltHeld(bool held) { altHeld_ = held; }
    /// Runs while a menu is open, before it answers (to look at what holds while it is open).
    std::function<void(const MenuSpec&)> onShow;

    const std::vector<Shown>& shown() const { return shown_; }
    /// Titles asked for that the menu did not offer as choosable items.
    const std::vector<std::string>& misses() const { return misses_; }

    std::optional<int> popUp(const MenuSpec& menu, Point topLeft) override;
    /// 200 points wide; 22 points per item and 10 per separator, plus 10 of margin.
    Size menuSize(const MenuSpec& menu) override;

  private:
    std::deque<std::optional<std::string>> script_;
    std::vector<Shown> shown_;
    std::vector<std::string> misses_;
    bool altHeld_ = false;
};

/// An alert presenter for tests and unattended runs: records every alert and answers by button
/// title. An alert with no answer scripted is closed as an unattended Return press would close it
/// (the Return-key button, else no button) and counted in `unscripted()`.
class ScriptedAlertPresenter final : public AlertPresenter {
  public:
    /// The next alert answers the button with this title, with `text` typed into its field.
    void answerNext(std::string buttonTitle, std::optional<std::string> text = std::nullopt);
    std::function<void(const AlertSpec&)> onShow;

    const std::vector<AlertSpec>& shown() const { return shown_; }
    int unscripted() const { return unscripted_; }
    /// Button titles asked for that the alert did not have.
    const std::vector<std::string>& misses() const { return misses_; }

    AlertResponse run(const AlertSpec& alert) override;

  private:
    struct Answer {
        std::string button;
        std::optional<std::string> text;
    };
    std::deque<Answer> script_;
    std::vector<AlertSpec> shown_;
    std::vector<std::string> misses_;
    int unscripted_ = 0;
};

/// The status item of the simulated desktop: kept in memory; a person's choice is played with
/// `trigger`. A desktop may have no status area (`setAvailable(false)`): the item then shows
/// nowhere and no one can open its menu.
class SimStatusItem final : public StatusItem {
  public:
    void setMenu(const MenuSpec& menu) override { menu_ = menu; }
    void setToolTip(const std::string& text) override { toolTip_ = text; }
    void setIcon(ImageRef icon) override { icon_ = std::move(icon); }
    void setVisible(bool visible) override { visible_ = visible; }
    bool isVisible() const override { return visible_; }
    bool isAvailable() const override { return available_; }
    void setAvailable(bool available) { available_ = available; }

    const MenuSpec& menu() const { return menu_; }
    const ImageRef& icon() const { return icon_; }

    /// Opens the menu (the will-open hook runs first) and chooses the item with this title;
    /// false when the item is not visible, is disabled, or the item itself is hidden.
    bool trigger(const std::string& title);

  private:
    MenuSpec menu_;
    std::string toolTip_;
    ImageRef icon_;
    bool visible_ = false;
    bool available_ = true;
};

} // namespace Platform::Sim
