#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Base/Geometry.h"
#include "Engine/Sensing/BadgeMatching.h"
#include "Platform/Accessibility.h"

namespace Platform {
class RunLoop;
}

/// Reads the system Dock through its Accessibility tree: the application items with their status
/// labels, and the frame of the Dock's list. Its connection is touched only on the queue of its
/// owner; the observer delivers on the main thread. Always owned through a shared pointer, so that
/// a teardown can keep it alive until its observer is off the main run loop.
class DockAXReader : public std::enable_shared_from_this<DockAXReader> {
  public:
    static std::shared_ptr<DockAXReader> create(Platform::RunLoop& loop,
                                                Platform::Accessibility& accessibility);
    DockAXReader(const DockAXReader&) = delete;
    DockAXReader& operator=(const DockAXReader&) = delete;

    /// Called on the main thread when the Dock reports any observed change. Set it before the
    /// first read.
    std::function<void()> onEvent;

    /// The Dock's application items, in Dock order; empty when the Dock cannot be read.
    std::vector<DockItem> read(int32_t pid);
    /// The Dock list's frame in the window server's space (y down), none when unreadable.
    std::optional<Rect> readListFrame(int32_t pid);
    /// Drops the connection. The observer leaves the main run loop on the main thread, and this
    /// reader stays alive until it has.
    void teardown();

    int32_t connectedPID() const { return pid_; }

    static constexpr const char* listNotifications[] = {"AXUIElementDestroyed", "AXCreated",
                                                        "AXTitleChanged"};
    static constexpr const char* itemNotifications[] = {"AXValueChanged", "AXTitleChanged",
                                                        "AXStatusLabelChanged"};

  private:
    DockAXReader(Platform::RunLoop& loop, Platform::Accessibility& accessibility);
    void connect(int32_t pid);
    void makeObserver();
    std::optional<Platform::AXElement> locateList(const Platform::AXElement& app);
    void registerItems(const std::vector<Platform::AXElement>& items);
    std::optional<DockItem> readItem(const Platform::AXElement& item);
    std::optional<std::vector<Platform::AXElement>> children(const Platform::AXElement& element);
    std::optional<Rect> frame(const Platform::AXElement& element);

    Platform::RunLoop& loop_;
    Platform::Accessibility& accessibility_;
    int32_t pid_ = 0;
    std::optional<Platform::AXElement> dock_;
    std::optional<Platform::AXElement> list_;
    std::shared_ptr<Platform::AXObserver> observer_;
    std::unordered_set<Platform::AXElement> registeredItems_;
};
