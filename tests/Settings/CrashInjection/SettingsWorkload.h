#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Platform/Clock.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Posix/FileDefaultsProvider.h"
#include "Platform/Posix/PosixFileSystem.h"
#include "Settings/BarPositionStore.h"
#include "Settings/FolderListStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "Settings/ShortcutsListStore.h"

namespace SettingsWorkload {

/// The stores of the app over the real file store in `folder`, as the app builds them: every one on
/// the standard domain. Background writes run when `loop` is turned.
class Stack {
  public:
    explicit Stack(const std::filesystem::path& folder);

    /// Every stored setting as the stores read it, and the raw domain, as one text: equal texts mean
    /// equal settings.
    std::string describe() const;
    /// Applies operation `index` of the run seeded with `seed`; the choice depends on the state.
    /// Answers what was done, for a failure message.
    std::string apply(std::uint64_t seed, std::uint64_t index);

    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    Platform::FileDefaultsProvider provider;
    std::shared_ptr<Platform::Defaults> defaults;
    Platform::NotificationCenter center;
    Platform::PosixFileSystem fileSystem;
    Preferences preferences;
    PinnedAppsStore pinned;
    FolderListStore folders;
    ShortcutsListStore shortcuts;
    BarPositionStore positions;

  private:
    std::filesystem::path folderRoot_;
};

/// The folders the folder items point at, made beside the settings when missing.
std::filesystem::path foldersRoot(const std::filesystem::path& settingsFolder);

/// A short stable digest of a description.
std::uint64_t digest(const std::string& text);

} // namespace SettingsWorkload
