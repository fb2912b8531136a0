/*
 * Watches app activations and marks the click record once another app comes forward, after which
 * ClickDecision no longer sends back.
 */
#include "Engine/Rules/ClickRecordStore.h"

#include "Platform/Workspace.h"

ClickRecordStore::ClickRecordStore(Platform::Workspace& workspace) : ownPID_(workspace.ownProcessID()) {
    observer_ = workspace.notificationCenter().observe(
        Platform::Workspace::didActivateApplication, nullptr,
        [weak = life_.weak()](const Platform::Notification& note) {
            // The weak handle yields null once the store is gone.
            auto* self = weak.get();
            if (!self) return;
            if (const auto* app = std::any_cast<Platform::RunningApp>(&note.userInfo))
                self->appActivated(app->pid);
        });
}

void ClickRecordStore::appActivated(int32_t pid) {
    if (!memory) return;
    // Activating the clicked app or this process leaves the record usable.
    if (pid != memory->clickedPID && pid != ownPID_) memory->otherAppActivated = true;
}
