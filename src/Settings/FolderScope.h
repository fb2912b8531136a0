#pragma once
#include <optional>
#include <string>

/// Which folder list an edit applies to: the list shared by all displays, or one display's own list.
struct FolderScope {
    /// Absent for the shared list.
    std::optional<std::string> displayUUID;

    static FolderScope shared() { return {}; }
    static FolderScope display(std::string uuid) { return {std::move(uuid)}; }

    bool operator==(const FolderScope&) const = default;
};
