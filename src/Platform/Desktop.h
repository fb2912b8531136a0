#pragma once
#include <memory>
#include <string>

#include "Platform/Accessibility.h"
#include "Platform/AppBundles.h"
#include "Platform/Defaults.h"
#include "Platform/HotKeys.h"
#include "Platform/ProcessExitWatcher.h"
#include "Platform/RecentDocuments.h"
#include "Platform/ScreenCapture.h"
#include "Platform/Screens.h"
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
    /// Pictures of windows and displays.
    virtual ScreenCapture& screenCapture() = 0;
    /// Starts what the backend plays by itself (the simulated desktop's timeline); main thread.
    virtual void start() {}
    virtual void stop() {}
    /// A short name for logs ("sim").
    virtual std::string backendName() const = 0;
};

} // namespace Platform
