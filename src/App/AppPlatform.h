#pragma once
#include <functional>
#include <string>

#include "Engine/Actions/GlobalHotKey.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/Desktop.h"
#include "Platform/MenuPresenter.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Relauncher.h"
#include "Platform/RunLoop.h"
#include "Platform/Support/Animator.h"
#include "Platform/SystemIcons.h"

/// The platform facilities the app's object graph stands on, as the composition root chose them.
/// The app sees only this; which backend serves each facility is the root's business.
class AppPlatform {
  public:
    virtual ~AppPlatform() = default;
    virtual Platform::RunLoop& runLoop() = 0;
    virtual Platform::Clock& clock() = 0;
    virtual Platform::Desktop& desktop() = 0;
    virtual Platform::DefaultsProvider& defaults() = 0;
    /// Slides, fades and flights of our windows, on the run loop and the clock above.
    virtual Platform::Animator& animator() = 0;
    /// Context menus, shown modally.
    virtual Platform::MenuPresenter& menuPresenter() = 0;
    /// Modal alerts.
    virtual Platform::AlertPresenter& alertPresenter() = 0;
    /// This app's item in the desktop's status area.
    virtual Platform::StatusItem& statusItem() = 0;
    /// The app's own notifications (the stores' change announcements), delivered on the main loop.
    virtual Platform::NotificationCenter& notificationCenter() = 0;
    /// Routes the presses of the desktop's hot keys to the app's one global shortcut.
    virtual GlobalHotKey::Router& hotKeyRouter() = 0;
    /// The system's own pictures (the Trash, the generic app icon).
    virtual Platform::SystemIcons& systemIcons() = 0;
    /// Ends the app: its event loop stops on a later turn, whatever windows are open.
    virtual void quit() = 0;
    /// Starts this program again after the process ended; null where it cannot.
    virtual Platform::Relauncher* relauncher() { return nullptr; }
    /// The command that starts this program, as a person types it at a terminal.
    virtual std::string startCommand() { return "tavrelin"; }
    /// Hands memory that a burst of work left resident back to the system; called when the app
    /// has been quiet a while. Does nothing where the backend has no way to.
    virtual void giveMemoryBack() {}
    /// Draws the desktop's own world below our windows when the backend has one to draw (the
    /// simulated desktop); `onQuit` runs when a person closes that view. False when there is none.
    virtual bool showWorldView(std::function<void()> onQuit) {
        (void)onQuit;
        return false;
    }
};
