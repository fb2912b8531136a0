#pragma once
#include <map>
#include <string>

namespace Platform::Posix {

/// The user's own folders as their desktop names them in `user-dirs.dirs` (Downloads, Documents,
/// Desktop, …, often in the user's language), read as file managers read it.
namespace UserDirs {

/// The folders an assignment text names, by the part of the key between "XDG_" and "_DIR"
/// ("DOWNLOAD", "DOCUMENTS", "DESKTOP"). A value is "$HOME" or "$HOME/…" (inside `home`) or an
/// absolute path; any other value, and a line that is no assignment, is left out. A trailing slash
/// is dropped; a later line for a key wins.
std::map<std::string, std::string> parse(const std::string& text, const std::string& home);

/// `parse` of `configHome`/user-dirs.dirs; empty when the file is missing or unreadable.
std::map<std::string, std::string> read(const std::string& configHome, const std::string& home);

} // namespace UserDirs

} // namespace Platform::Posix
