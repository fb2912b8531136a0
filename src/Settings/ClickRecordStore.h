#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "Base/Lifetime.h"
#include "Platform/NotificationCenter.h"
#include "Settings/ClickRecord.h"

namespace Platform {
class Workspace;
}

/// Holds the click record of one bar coordinator and marks it once another app has become active,
/// so that a later second click does not send the clicked app behind a stale one.
class ClickRecordStore {
  public:
    /// Starts observing app activations on `workspace` at once; they stop with the store.
    explicit ClickRecordStore(Platform::Workspace& workspace);
    ClickRecordStore(const ClickRecordStore&) = delete;
    ClickRecordStore& operator=(const ClickRecordStore&) = delete;

    /// Read and replaced by the coordinator after every click.
    std::optional<ClickRecord> memory;

    /// This process's id, fixed at creation.
    int32_t ownPID() const { return ownPID_; }

  private:
    void appActivated(int32_t pid);

    int32_t ownPID_;
    Platform::ObserverToken observer_;
    Platform::Lifetime<ClickRecordStore> life_{this};
};
