#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Base/Lifetime.h"
#include "Engine/Rules/ClickOutcome.h"
#include "Model/WindowInfo.h"
#include "Platform/Accessibility.h"
#include "Platform/RunLoop.h"
#include "Platform/Workspace.h"

/// Does the Accessibility work of a bar click: raises an app's windows and brings the app to the
/// front, retrying once it had time to come forward, or minimizes windows. In strict mode a raise
/// only activates the app and a minimize does nothing. Main thread only.
class WindowActivator {
  public:
    /// When the app has not come forward by then, it is asked through Accessibility.
    static constexpr double frontmostCheck = 0.2;
    /// The last raise pass follows that request by this much.
    static constexpr double finalPass = 0.15;

    /// `isNormal` tells whether the mode in force is normal (the app's gate); none: strict.
    WindowActivator(Platform::RunLoop& loop, Platform::Workspace& workspace, Platform::Accessibility& ax,
                    std::function<bool()> isNormal);

    /// Raises `windows` (in this order) of the app and activates it. Only `windowID`, `frame` and
    /// `title` of each window are used, to find its element; a window without one is skipped.
    void raise(int32_t pid, const std::vector<WindowInfo>& windows, std::shared_ptr<ClickOutcome> outcome);
    /// Minimizes the windows whose elements are found.
    void minimize(int32_t pid, const std::vector<WindowInfo>& windows, std::shared_ptr<ClickOutcome> outcome);

  private:
    using Elements = std::vector<Platform::AXElement>;
    Elements resolve(int32_t pid, const std::vector<WindowInfo>& windows);
    void raisePass(const Elements& elements);
    /// Activates the app and schedules the follow-ups, which drop out once a newer click on the
    /// same app took over (its generation moved on).
    void activate(int32_t pid, uint64_t generation, std::shared_ptr<ClickOutcome> outcome,
                  std::function<void()> done);
    /// Follow-ups belong to the app whose icon was clicked, which for a send-back is not the app
    /// being raised.
    static int32_t clickedApp(int32_t pid, const std::shared_ptr<ClickOutcome>& outcome) {
        return outcome ? outcome->pid : pid;
    }
    uint64_t nextGeneration(int32_t app) { return ++generations_[app]; }
    bool isCurrent(int32_t app, uint64_t generation) const;

    Platform::RunLoop& loop_;
    Platform::Workspace& workspace_;
    Platform::Accessibility& ax_;
    std::function<bool()> isNormal_;
    std::map<int32_t, uint64_t> generations_;
    Platform::Lifetime<WindowActivator> life_{this};
};
