#pragma once
#include <memory>
#include <optional>
#include <string>

#include <QPointer>

#include "Base/Lifetime.h"
#include "Base/ObserverToken.h"
#include "UI/Settings/SettingsPane.h"
#include "UI/Settings/SettingsView.h"

class QAction;
class QMainWindow;
class QScrollArea;
class QToolBar;
class QWidget;
class SettingsModel;
namespace Platform {
class RunLoop;
}

/// The Settings window: a toolbar of five panes over the selected pane's content, which scrolls when
/// it is taller than the window may be. The window is 520 points wide and refits its height when the
/// pane changes, the window becomes active, the model changes or the screens change. Closing only
/// hides it; one controller lives as long as the app.
///
/// The app creates it once, with the model: `SettingsWindowController(model, loop)`, then calls
/// `model.refresh()` and `showWindow()` whenever the person asks for Settings.
class SettingsWindowController {
  public:
    SettingsWindowController(SettingsModel& model, Platform::RunLoop& loop);
    ~SettingsWindowController();
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;

    /// Shows the window at the front and makes it active.
    void showWindow();
    void show(SettingsPane pane);
    void fitWindow(bool animate = false);

    SettingsPane selectedPane() const { return selectedPane_; }
    QWidget* window() const;
    SettingsView* hosting() const;
    QScrollArea* scrollView() const { return scroll_; }
    QToolBar* toolbar() const { return toolbar_; }
    /// The toolbar item with this identifier; null for any other identifier.
    QAction* toolbarItem(const std::string& identifier) const;
    /// What a click on a toolbar item does: the pane with its identifier is shown, else nothing.
    void paneSelected(const std::string& identifier);

    // What the window's events do (public so that tests can play them where no window manager runs).
    void windowDidBecomeKey();
    void windowWillClose();

  private:
    class Window;
    SettingsModel& model_;
    Platform::RunLoop& loop_;
    SettingsPane selectedPane_ = SettingsPane::general;
    Window* window_;
    QToolBar* toolbar_;
    QScrollArea* scroll_;
    QPointer<SettingsView> hosting_;
    std::optional<Platform::ObserverToken> changes_;
    Platform::Lifetime<SettingsWindowController> life_{this};
};
