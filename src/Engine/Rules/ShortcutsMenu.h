#pragma once
#include <functional>
#include <optional>
#include <string>

namespace Platform {
class FileSystem;
}

/// The built-in entries of the Shortcuts list: what each identifier is called and which app it opens.
namespace ShortcutsMenu {

struct Entry {
    std::string title;
    std::string path; // the app to open
    bool operator==(const Entry&) const = default;
};

using ExistsTest = std::function<bool(const std::string& path)>;

/// Resolves a built-in identifier ("missionControl", "launchpad", "screenshot", "systemSettings",
/// "tavrelinSettings"); none for an unknown identifier or when its app is missing by `exists`.
/// "tavrelinSettings" always resolves, to this program's own app.
std::optional<Entry> builtin(const std::string& id, const ExistsTest& exists);

/// The same, testing paths against `fileSystem`.
std::optional<Entry> builtin(const std::string& id, const Platform::FileSystem& fileSystem);

} // namespace ShortcutsMenu
