#pragma once
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/TrashEmptier.h"

namespace Platform::Sim {

/// Empties the Trash folder of the simulated file system (the one the locations table in force
/// names); a locked entry stays and is reported.
class SimTrashEmptier final : public TrashEmptier {
  public:
    explicit SimTrashEmptier(SimFileSystem& files) : files_(files) {}
    TrashEmptyResult emptyTrash() override;
    /// How many times the Trash was emptied.
    int emptyCount() const { return empties_; }

  private:
    SimFileSystem& files_;
    int empties_ = 0;
};

} // namespace Platform::Sim
