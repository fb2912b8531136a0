#pragma once
#include "Platform/TrashEmptier.h"

namespace Platform::Posix {

/// Empties the freedesktop home Trash: every entry of its "files" folder, with the matching
/// ".trashinfo" of "info" once the entry is gone. Walks with descriptors relative to their
/// folder and never follows a symbolic link; a folder on another device is left alone.
class PosixTrashEmptier final : public TrashEmptier {
  public:
    /// The Trash's "files" folder; empty: the one of the locations table in force.
    explicit PosixTrashEmptier(std::string filesFolder = {}) : filesFolder_(std::move(filesFolder)) {}
    TrashEmptyResult emptyTrash() override;

  private:
    std::string filesFolder_;
};

} // namespace Platform::Posix
