#pragma once
#include <optional>
#include <string>
#include <vector>

namespace Platform {
class FileSystem;
}

/// The newest entries of a folder (Downloads or a user-chosen one), as the folder items list them.
namespace DownloadsFolder {

/// Sorts after every real date.
inline constexpr double distantPast = -62135596800.0; // 0001-01-01

struct Entry {
    std::string path; // file, folder or package
    std::optional<double> added;
    std::optional<double> modified;

    /// When the entry was added, else modified, else the distant past.
    double date() const { return added.value_or(modified.value_or(distantPast)); }
    bool operator==(const Entry&) const = default;
};

/// The folder's visible entries, newest first, at most `limit`; none when the folder cannot be read
/// (missing, not a folder, access denied). Blocks: call it off the main thread.
std::optional<std::vector<Entry>> list(const Platform::FileSystem& fileSystem, const std::string& folder,
                                       int limit);

/// At most `limit` entries (none for a limit below 1), newest first; equal dates go in the
/// locale's natural order of names (numbers by value), and equal names keep their order.
std::vector<Entry> newest(std::vector<Entry> entries, int limit);

/// Address of the privacy pane where the user grants access to files and folders.
const std::string& privacySettingsURL();

} // namespace DownloadsFolder
