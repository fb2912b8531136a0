#include "Engine/Rules/ClickRecordStore.h"

#include "Platform/Workspace.h"

ClickRecordStore::ClickRecordStore(Platform::Workspace& workspace) : ownPID_(workspace.ownProcessID()) {
    std::weak_ptr<int> alive = alive_;
    observer_ = workspace.notificationCenter().observe(Platform::Workspace::appActivated, nullptr,
                                                       [this, alive](const Platform::RunningApp& app) {
                                                           if (!alive.expired()) appActivated(app.pid);
                                                       });
}

void ClickRecordStore::appActivated(int32_t pid) {
    if (!memory) return;
    if (pid != memory->clickedPID && pid != ownPID_) memory->otherAppActivated = true;
}
