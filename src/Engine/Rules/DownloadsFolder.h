#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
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
/// locale's natural order of names (numbers by value), names that order alike ("a", "A") by their
/// bytes, and equal names keep their order. Only the entries that can make the cut by date have
/// their names collated.
std::vector<Entry> newest(std::vector<Entry> entries, int limit);

/// A folder's visible entries kept between reads, so that a change costs what changed: the entries
/// a watch named are looked at again, the others are taken as they were. Its `newest` answers what
/// `newest` answers over a fresh listing. Blocks on the file system like `list`; one thread at a time.
class Index {
  public:
    /// Lists the whole folder again; false when it cannot be read, and the index is then empty.
    bool readAll(const Platform::FileSystem& fileSystem, const std::string& folder);
    /// Looks again at the entries called `names` in `folder`, and at nothing else: each is taken in,
    /// updated or forgotten.
    void update(const Platform::FileSystem& fileSystem, const std::string& folder,
                const std::vector<std::string>& names);
    /// At most `limit` entries, ordered as `newest` orders a listing of the folder; with `keep`, only
    /// those it keeps (asked newest first, and only until the limit is reached).
    std::vector<Entry> newest(int limit, const std::function<bool(const Entry&)>& keep = nullptr) const;
    std::size_t size() const { return byName_.size(); }

  private:
    struct Key {
        double date;
        uint64_t order; // the listing's order, then the order of arrival
        bool operator<(const Key& o) const { return date != o.date ? date > o.date : order < o.order; }
    };
    struct Item {
        std::optional<double> added, modified;
        Key key;
    };
    void put(std::string name, std::optional<double> added, std::optional<double> modified);
    void forget(const std::string& name);

    std::string prefix_; // the folder's path up to and with its last slash, as listings give it
    std::unordered_map<std::string, Item> byName_;
    std::map<Key, const std::string*> byDate_; // names point at `byName_`'s keys, which stay put
    uint64_t nextOrder_ = 0;
};

/// Address of the privacy pane where the user grants access to files and folders.
const std::string& privacySettingsURL();

} // namespace DownloadsFolder
