/*
 * Listens for app activations and flags the kept click record when a third app comes forward; the
 * weak reference makes late notifications harmless.
 */
#include "Settings/ClickRecordStore.h"

#include "Platform/Workspace.h"

ClickRecordStore::ClickRecordStore(Platform::Workspace& workspace) : ownPID_(workspace.ownProcessID()) {
    observer_ = workspace.notificationCenter().observe(
        Platform::Workspace::appActivated, nullptr, [weak = life_.weak()](const Platform::RunningApp& app) {
            if (auto* self = weak.get()) self->appActivated(app.pid);
        });
}

void ClickRecordStore::appActivated(int32_t pid) {
    if (!memory) return;
    // The flag is only ever set here; a new record starts with it false.
    if (pid != memory->clickedPID && pid != ownPID_) memory->otherAppActivated = true;
}
