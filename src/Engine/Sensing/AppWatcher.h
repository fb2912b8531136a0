#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Platform/Accessibility.h"

/// One app's Accessibility observer and the windows registered on it for minimize, restore and
/// close events. `attach`, `registerWindows` and `registerWindow` run on the minimized-scan queue;
/// `observer` is read on the main thread only after the attachment was reported back there.
class AppWatcher : public std::enable_shared_from_this<AppWatcher> {
  public:
    using OnNotification =
        std::function<void(int32_t pid, const std::string& notification, const Platform::AXElement& element)>;

    AppWatcher(int32_t pid, Platform::Accessibility& accessibility, std::function<bool()> isAllowed,
               OnNotification onNotification);

    /// Creates the observer and registers window creation on the app; true on success.
    bool attach();
    /// Keeps the registrations of these windows only, and registers those not yet registered.
    void registerWindows(const std::vector<Platform::AXElement>& windows);
    void registerWindow(const Platform::AXElement& window);

    const int32_t pid;
    const OnNotification onNotification;
    std::shared_ptr<Platform::AXObserver> observer; // present once attached; scheduled by the hub
    std::unordered_set<Platform::AXElement> registered;
    const Platform::AXElement appElement;

  private:
    Platform::Accessibility& accessibility_;
    std::function<bool()> isAllowed_;
};
