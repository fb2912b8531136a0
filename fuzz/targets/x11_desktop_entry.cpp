// Desktop entries and their Exec line: any file reads as an entry or as nothing, and an Exec line
// becomes an argument vector in which each target stands whole, exactly as given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "Platform/X11/DesktopEntry.h"

using Platform::X11::DesktopEntry;
namespace DesktopEntries = Platform::X11::DesktopEntries;

namespace {

// `text` with every marker replaced by what it stands for.
std::string desktopEntryUnmarked(const std::string& text,
                                 const std::vector<std::pair<std::string, std::string>>& marks) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [mark, value] : marks)
            if (text.compare(i, mark.size(), mark) == 0) {
                out += value;
                i += mark.size();
                replaced = true;
                break;
            }
        if (!replaced) out += text[i++];
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = FuzzSupport::grown(data, size);
    if (const auto entry = DesktopEntries::parse(text)) {
        FUZZ_CHECK(!entry->name.empty());
        (void)entry->urlSchemes();
        (void)entry->executableName();
        if (const auto argv = DesktopEntries::execArguments(*entry, {"/tmp/a b;$(x)`y`.txt"}))
            FUZZ_CHECK(!argv->empty() && !argv->front().empty());
    }

    // Read in a language with every fallback: a name, and nothing kept past the bounds.
    if (const auto entry = DesktopEntries::parse(text, "sr_RS@latin")) {
        FUZZ_CHECK(!entry->name.empty() && entry->name.size() <= DesktopEntries::maxTextBytes);
        FUZZ_CHECK(entry->genericName.size() <= DesktopEntries::maxTextBytes);
        FUZZ_CHECK(entry->icon.size() <= DesktopEntries::maxTextBytes);
        FUZZ_CHECK(entry->mimeTypes.size() <= DesktopEntries::maxMimeTypes);
        for (const auto& type : entry->mimeTypes)
            FUZZ_CHECK(!type.empty() && type.size() <= DesktopEntries::maxMimeTypeBytes);
    }

    // An Exec line alone, with targets full of shell syntax.
    FuzzSupport::Bytes in(data, size);
    DesktopEntry entry;
    entry.name = "Editor";
    entry.icon = in.flag() ? "editor" : "";
    entry.path = "/usr/share/applications/editor.desktop";
    const std::string first = "/tmp/one two;rm -rf ~|x", second = "file:///b?c=$(id)&d=`e`";
    entry.exec = in.rest();
    // No Exec line read from a file holds a line break: the markers below rely on that.
    std::erase(entry.exec, '\n');
    // A dropped URL as a program that takes paths is handed it: never a NUL, never another host's.
    const std::string dropped = DesktopEntries::pathOfURL(entry.exec);
    if (dropped != entry.exec)
        FUZZ_CHECK(!dropped.empty() && dropped.front() == '/' && dropped.find('\0') == std::string::npos);
    const auto argv = DesktopEntries::execArguments(entry, {first, second});
    if (!argv) return 0;
    FUZZ_CHECK(!argv->empty() && !argv->front().empty());
    // The program is the entry's own: what it hands over never changes it.
    const auto bare = DesktopEntries::execArguments(entry, {});
    FUZZ_CHECK(bare.has_value() && bare->front() == argv->front());
    // Without a field code the targets have no place in it at all.
    if (entry.exec.find('%') == std::string::npos) FUZZ_CHECK(*argv == *bare);
    // Each target stands whole, exactly as given: the vector is the one made with two markers no
    // Exec line can hold, each marker replaced by its target, and nothing else changed.
    const std::string markFirst = "\n1\n", markSecond = "\n2\n";
    const auto marked = DesktopEntries::execArguments(entry, {markFirst, markSecond});
    FUZZ_CHECK(marked.has_value() && marked->size() == argv->size());
    for (std::size_t i = 0; i < argv->size(); ++i)
        FUZZ_CHECK((*argv)[i] ==
                   desktopEntryUnmarked((*marked)[i], {{markFirst, first}, {markSecond, second}}));
    return 0;
}
