// The slow half of the minimized-window finder: asking apps through Accessibility, on the scan queue.
#include <algorithm>

#include "Engine/Sensing/AXWindowMatcher.h"
#include "Engine/Sensing/AppWatcher.h"
#include "Engine/Sensing/AppWatcherRegistry.h"
#include "Engine/Sensing/MinimizedWindowFinder.h"
#include "Platform/Accessibility.h"
#include "Platform/Workspace.h"

using Platform::ActivationPolicy;
using Platform::AXElement;
using Platform::AXError;
namespace AXName = Platform::AXName;

// Narrows the running apps to candidates, then asks them one after another for their windows and
// collects the minimized ones that have a window id. A window that fails a test is skipped and the
// scan goes on with the next.
std::vector<MinimizedWindowFinder::Scanned>
MinimizedWindowFinder::liveScan(Platform::Workspace& workspace, Platform::Accessibility& accessibility,
                                AppWatcherRegistry* registry, bool allApps, bool onlyReal,
                                const std::optional<std::set<int32_t>>& pids,
                                const std::function<bool()>& isTrusted) {
    const int32_t ownPID = workspace.ownProcessID();
    std::vector<Platform::RunningApp> candidates;
    if (pids) {
        for (const int32_t pid : *pids) // a std::set: ascending
            if (auto app = workspace.runningApplication(pid)) candidates.push_back(std::move(*app));
    } else {
        candidates = workspace.runningApplications();
    }
    // Both ways of gathering candidates pass through here, so a pid that was asked for explicitly
    // still drops out when its app has terminated, is this process or has an unwanted policy.
    std::erase_if(candidates, [&](const Platform::RunningApp& app) {
        if (app.isTerminated || app.pid == ownPID) return true;
        return allApps ? app.activationPolicy == ActivationPolicy::prohibited
                       : app.activationPolicy != ActivationPolicy::regular;
    });

    const double timeout = Platform::Accessibility::messagingTimeout;
    std::vector<Scanned> found;
    // An unset isTrusted counts as no: the loop ends before the first app and the result is empty.
    for (const auto& app : candidates) {
        // The mode may change while a long scan runs; what was found so far is still handed back.
        if (!isTrusted || !isTrusted()) break;
        const std::string ownerName = app.name.value_or("");
        const AXElement appElement = accessibility.applicationElement(app.pid);
        accessibility.setMessagingTimeout(appElement, timeout);
        const std::vector<AXElement> windows = AXWindowMatcher::windows(accessibility, appElement);
        // The whole list is registered before the minimized test, so the app's watcher also gets
        // the windows this scan skips.
        if (registry)
            if (const auto watcher = registry->find(app.pid)) watcher->registerWindows(windows);

        for (const auto& window : windows) {
            accessibility.setMessagingTimeout(window, timeout);
            const auto minimized = accessibility.copyAttribute(window, AXName::minimized);
            // Only a successful read of true goes on; a failed read or a value that is not a
            // boolean counts as not minimized.
            if (!minimized.ok() || minimized.value.asBool() != true) continue;

            std::optional<std::string> subrole;
            if (const auto r = accessibility.copyAttribute(window, AXName::subrole); r.ok())
                if (const auto* text = r.value.asString()) subrole = *text;

            const AXWindowDescriptor described = AXWindowMatcher::descriptor(accessibility, window);

            // While there is no id lookup no window gets past this line, though the app's windows
            // were already registered above.
            if (!accessibility.hasWindowIDLookup()) continue;
            const auto id = accessibility.windowID(window);
            // Id 0 names no window, so it is refused even when the call reports success.
            if (id.error != AXError::success || id.windowID == 0) continue;
            // A window whose subrole cannot be read is kept: unknown is not "not real".
            if (onlyReal && subrole && *subrole != AXName::standardWindow) continue;

            std::optional<Rect> frame;
            // A frame needs both halves; with only a position or only a size the window is still
            // reported, without a frame.
            if (described.position && described.size) frame = Rect(*described.position, *described.size);
            found.push_back(Scanned{id.windowID, app.pid, ownerName, app.bundleID, described.title, frame});
        }
    }
    return found;
}
