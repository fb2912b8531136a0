#pragma once
#include <map>
#include <string>
#include <vector>

namespace Platform::Posix {

/// The system's identification as the os-release file gives it.
namespace OsRelease {

/// The assignments of an os-release text: `KEY=value` lines, values unquoted (double quotes with
/// backslash escapes, or single quotes); comments, blank and malformed lines left out.
std::map<std::string, std::string> parse(const std::string& text);

/// The system's name and version for people: PRETTY_NAME, else NAME and VERSION (or VERSION_ID);
/// empty when the fields give none.
std::string prettyName(const std::map<std::string, std::string>& fields);

/// `prettyName` of the first of `files` that is a regular file of reasonable size; empty when none is.
std::string systemName(const std::vector<std::string>& files = {"/etc/os-release", "/usr/lib/os-release"});

} // namespace OsRelease

} // namespace Platform::Posix
