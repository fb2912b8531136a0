#pragma once
#include <memory>
#include <string>

#include "Base/DesktopWords.h"
#include "Platform/Accessibility.h"
#include "Platform/AppBundles.h"
#include "Platform/BadgeSource.h"
#include "Platform/Defaults.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderWatcher.h"
#include "Platform/HotKeys.h"
#include "Platform/LoginItems.h"
#include "Platform/PanelHost.h"
#include "Platform/Pointer.h"
#include "Platform/ProcessExitWatcher.h"
#include "Platform/RecentDocuments.h"
#include "Platform/ScreenCapture.h"
#include "Platform/Screens.h"
#include "Platform/SettingsPane.h"
#include "Platform/SystemEvents.h"
#include "Platform/ToolRunner.h"
#include "Platform/TrashEmptier.h"
#include "Platform/WindowServer.h"
#include "Platform/Workspace.h"

namespace Platform {

/// The desktop the app runs on: one object per backend that serves every desktop facility. The
/// composition root picks one; nothing else knows which.
class Desktop {
  public:
    virtual ~Desktop() = default;
    virtual Screens& screens() = 0;
    virtual WindowServer& windowServer() = 0;
    virtual Workspace& workspace() = 0;
    virtual Accessibility& accessibility() = 0;
    /// Exits of the desktop's app processes.
    virtual ProcessExitWatcher& processExitWatcher() = 0;
    /// Another app's preferences as this desktop keeps them (the system Dock's "orientation"), or
    /// null when the desktop has no such domain of its own.
    virtual std::shared_ptr<const Defaults> foreignDefaults(const std::string& domain) = 0;
    /// Installed application bundles (information lists, icon files).
    virtual AppBundles& appBundles() = 0;
    /// System-wide hot keys of this app.
    virtual HotKeys& hotKeys() = 0;
    /// The index of recently used documents.
    virtual RecentDocuments& recentDocuments() = 0;
    /// Our floating windows (bars, pop-ups), as this desktop shows them.
    virtual PanelHost& panelHost() = 0;
    /// The pointer, the mouse buttons and pointer-event monitors.
    virtual Pointer& pointer() = 0;
    /// Pictures of windows and displays.
    virtual ScreenCapture& screenCapture() = 0;
    /// The files and folders of this desktop.
    virtual FileSystem& fileSystem() = 0;
    /// Changes in folders of `fileSystem()`, reported on the main thread.
    virtual FolderWatcher& folderWatcher() = 0;
    /// Emptying the user's Trash.
    virtual TrashEmptier& trashEmptier() = 0;
    /// Command-line tools, the shortcuts tool among them.
    virtual ToolRunner& toolRunner() = 0;
    /// Where `SystemEvent` notifications are posted.
    virtual NotificationCenter& systemEvents() = 0;
    /// Notifications other processes post for everyone, such as the system Dock's
    /// "com.apple.dock.prefchanged" after its preferences changed.
    virtual NotificationCenter& distributedNotifications() = 0;
    /// Badges apps send themselves, where the desktop has no Dock to read them from; null elsewhere.
    virtual BadgeSource* badgeSource() { return nullptr; }
    /// Opening this app at login; a desktop without them answers "not found" and refuses changes.
    virtual LoginItems& loginItems() {
        static UnavailableLoginItems none;
        return none;
    }
    /// Opens the system's settings at the page where the user grants `pane`'s permission; false
    /// when the desktop has no such page (the caller then explains the way by hand).
    virtual bool openSettingsPane(SettingsPane pane) {
        (void)pane;
        return false;
    }
    /// The app's texts that name this desktop (its file manager, its status area, its name), as it
    /// says them.
    virtual const DesktopWords& words() const {
        static const DesktopWords original = DesktopWords::original();
        return original;
    }
    /// Starts what the backend plays by itself (the simulated desktop's timeline); main thread.
    virtual void start() {}
    virtual void stop() {}
    /// A short name for logs ("sim").
    virtual std::string backendName() const = 0;
};

} // namespace Platform
