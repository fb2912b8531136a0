#pragma once
#include <map>
#include <memory>
#include <vector>

#include "Base/Lifetime.h"
#include "Platform/FolderWatcher.h"
#include "Platform/RunLoop.h"
#include "Platform/Sim/SimFileSystem.h"

namespace Platform::Sim {

/// Watches folders of the simulated file system: a change is reported on the next turn of the
/// run loop, as the system's notice would arrive.
class SimFolderWatcher final : public FolderWatcher {
  public:
    SimFolderWatcher(SimFileSystem& files, RunLoop& loop);
    ~SimFolderWatcher() override;
    SimFolderWatcher(const SimFolderWatcher&) = delete;
    SimFolderWatcher& operator=(const SimFolderWatcher&) = delete;

    using FolderWatcher::watch;
    std::unique_ptr<FolderWatch> watch(const std::string& folder, OnNamedChange onChange) override;
    /// Watches in force.
    std::size_t watchCount() const;

  private:
    struct Entry {
        std::string folder;
        OnNamedChange onChange;
        bool active = true;
    };
    class Handle;
    void fileSystemChanged(const std::string& folder, uint32_t changes, const std::string& name);

    SimFileSystem& files_;
    RunLoop& loop_;
    std::vector<std::shared_ptr<Entry>> entries_;
    ObserverToken token_;
    Lifetime<SimFolderWatcher> alive_{this};
};

} // namespace Platform::Sim
