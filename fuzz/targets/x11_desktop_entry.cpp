// Desktop entries and their Exec line: any file reads as an entry or as nothing, and an Exec line
// becomes an argument vector in which each target stands whole, exactly as given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Platform/X11/DesktopEntry.h"

using Platform::X11::DesktopEntry;
namespace DesktopEntries = Platform::X11::DesktopEntries;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto entry = DesktopEntries::parse(text)) {
        FUZZ_CHECK(!entry->name.empty());
        (void)entry->urlSchemes();
        (void)entry->executableName();
        if (const auto argv = DesktopEntries::execArguments(*entry, {"/tmp/a b;$(x)`y`.txt"}))
            FUZZ_CHECK(!argv->empty() && !argv->front().empty());
    }

    // An Exec line alone, with targets full of shell syntax.
    FuzzSupport::Bytes in(data, size);
    DesktopEntry entry;
    entry.name = "Editor";
    entry.icon = in.flag() ? "editor" : "";
    entry.path = "/usr/share/applications/editor.desktop";
    const std::string first = "/tmp/one two;rm -rf ~|x", second = "file:///b?c=$(id)&d=`e`";
    entry.exec = in.rest();
    // A dropped URL as a program that takes paths is handed it: never a NUL, never another host's.
    const std::string dropped = DesktopEntries::pathOfURL(entry.exec);
    if (dropped != entry.exec)
        FUZZ_CHECK(!dropped.empty() && dropped.front() == '/' && dropped.find('\0') == std::string::npos);
    const auto argv = DesktopEntries::execArguments(entry, {first, second});
    if (!argv) return 0;
    FUZZ_CHECK(!argv->empty() && !argv->front().empty());
    // The program is the entry's own, never a file handed to it.
    const auto fromExec = [&](const std::string& target) {
        return entry.exec.find(target) != std::string::npos;
    };
    if (!fromExec(first)) FUZZ_CHECK(argv->front().find(first) == std::string::npos);
    if (!fromExec(second)) FUZZ_CHECK(argv->front().find(second) == std::string::npos);
    // Without a field code for targets, none may appear (unless the line spells it out itself).
    if (entry.exec.find('%') == std::string::npos)
        for (const auto& arg : *argv) {
            if (!fromExec(first)) FUZZ_CHECK(arg.find(first) == std::string::npos);
            if (!fromExec(second)) FUZZ_CHECK(arg.find(second) == std::string::npos);
        }
    return 0;
}
