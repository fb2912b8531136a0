/*
 * Builds the process list from the workspace, read afresh on each call; the workspace is captured
 * by reference and must outlive the returned function.
 */
#include "Engine/Sensing/AppProcessWatcher.h"
#include "Platform/Workspace.h"

AppProcessWatcher::ProcessList AppProcessWatcher::systemList(Platform::Workspace& workspace) {
    return [&workspace] {
        std::vector<WatchedProcessInfo> list;
        for (const auto& app : workspace.runningApplications())
            if (!app.isTerminated)
                list.push_back(
                    {app.pid, app.bundleID, app.activationPolicy == Platform::ActivationPolicy::regular});
        return list;
    };
}
