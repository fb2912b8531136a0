#pragma once
#include <memory>

#include "Platform/MenuPresenter.h"

class QMenu;
class QSystemTrayIcon;

namespace Platform {

/// Fills `menu` with the items of `spec`; each action carries its tag as data. Alternate items
/// take their predecessor's place while Alt is held.
void fillQtMenu(QMenu& menu, const std::vector<MenuItemSpec>& items);

/// Native context menus through `QMenu::exec`.
class QtMenuPresenter final : public MenuPresenter {
  public:
    std::optional<int> popUp(const MenuSpec& menu, Point topLeft) override;
    Size menuSize(const MenuSpec& menu) override;
};

/// Modal alerts: a message box, or a small dialog when the alert holds a text field.
class QtAlertPresenter final : public AlertPresenter {
  public:
    AlertResponse run(const AlertSpec& alert) override;
};

/// The status item in the desktop's tray: it follows the tray as it comes and goes (one started
/// after the app gets the icon), and a left click opens the same menu as a right click.
class QtStatusItem final : public StatusItem {
  public:
    QtStatusItem();
    ~QtStatusItem() override;
    void setMenu(const MenuSpec& menu) override;
    void setToolTip(const std::string& text) override;
    void setIcon(ImageRef icon) override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    bool isAvailable() const override;

  private:
    MenuSpec spec_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
};

} // namespace Platform
