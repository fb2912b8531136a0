/*
 * Wraps a whole desktop and swaps in a budgeted Accessibility, while other calls go straight to
 * the wrapped object. Callers that take Accessibility from here share one budget and one record of
 * silent apps, since the same member is handed out each time. Accessibility taken from the wrapped
 * desktop directly would bypass both.
 */
#pragma once
#include <memory>

#include "Platform/Desktop.h"
#include "Platform/Support/BudgetedAccessibility.h"

namespace Platform {

/// A desktop whose Accessibility requests are held to the main loop's budget (see
/// `BudgetedAccessibility`); every other facility is the wrapped desktop's own.
class BudgetedDesktop final : public Desktop {
  public:
    // Reads the accessibility through the member, because the parameter is already empty after the
    // move. The inner desktop must not be null, as it is dereferenced here.
    BudgetedDesktop(std::unique_ptr<Desktop> inner, RunLoop& loop, Clock& clock)
        : inner_(std::move(inner)), accessibility_(inner_->accessibility(), loop, clock) {}

    Screens& screens() override { return inner_->screens(); }
    WindowServer& windowServer() override { return inner_->windowServer(); }
    Workspace& workspace() override { return inner_->workspace(); }
    Accessibility& accessibility() override { return accessibility_; }
    ProcessExitWatcher& processExitWatcher() override { return inner_->processExitWatcher(); }
    std::shared_ptr<const Defaults> foreignDefaults(const std::string& domain) override {
        return inner_->foreignDefaults(domain);
    }
    AppBundles& appBundles() override { return inner_->appBundles(); }
    HotKeys& hotKeys() override { return inner_->hotKeys(); }
    RecentDocuments& recentDocuments() override { return inner_->recentDocuments(); }
    PanelHost& panelHost() override { return inner_->panelHost(); }
    Pointer& pointer() override { return inner_->pointer(); }
    ScreenCapture& screenCapture() override { return inner_->screenCapture(); }
    FileSystem& fileSystem() override { return inner_->fileSystem(); }
    FolderWatcher& folderWatcher() override { return inner_->folderWatcher(); }
    TrashEmptier& trashEmptier() override { return inner_->trashEmptier(); }
    ToolRunner& toolRunner() override { return inner_->toolRunner(); }
    NotificationCenter& systemEvents() override { return inner_->systemEvents(); }
    NotificationCenter& distributedNotifications() override { return inner_->distributedNotifications(); }
    // The pointer is passed on as it is, null included.
    BadgeSource* badgeSource() override { return inner_->badgeSource(); }
    LoginItems& loginItems() override { return inner_->loginItems(); }
    bool openSettingsPane(SettingsPane pane) override { return inner_->openSettingsPane(pane); }
    const DesktopWords& words() const override { return inner_->words(); }
    void start() override { inner_->start(); }
    void stop() override { inner_->stop(); }
    std::string backendName() const override { return inner_->backendName(); }

  private:
    // Must stay declared before accessibility_: members are built in this order and destroyed in
    // reverse, so the wrapper's reference into the inner desktop is valid from its construction to
    // its destruction.
    std::unique_ptr<Desktop> inner_;
    BudgetedAccessibility accessibility_;
};

} // namespace Platform
