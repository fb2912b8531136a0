#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "Platform/LoginItems.h"

namespace Platform::Posix {

/// Opening at login through the freedesktop autostart folder: the entry
/// `<config home>/autostart/tavrelin.desktop` runs `executable` when the session starts.
class XdgAutostartLoginItems final : public LoginItems {
  public:
    /// `configHome` is `$XDG_CONFIG_HOME` (or `~/.config`); `executable` the program to start.
    XdgAutostartLoginItems(std::filesystem::path configHome, std::string executable);
    /// The folders of this process: `$XDG_CONFIG_HOME`, else `$HOME/.config`, and the running
    /// executable as `nextProgram` reads it.
    static std::filesystem::path defaultConfigHome();
    static std::string runningExecutable();
    /// The program a later start runs, from the running executable's path as the kernel reports it
    /// (`linked`): its absolute canonical path; a program replaced while it runs (rebuilt in its build
    /// folder, reinstalled) reads "<path> (deleted)", and then the new program at <path> is the one.
    static std::string nextProgram(const std::string& linked);

    LoginItemStatus status() const override;
    std::optional<std::string> setEnabled(bool enabled) override;
    /// Called as the app starts: while opening at login is on, the entry is made to start this
    /// program, so the copy that ran last (moved, installed elsewhere, its old build folder gone)
    /// is the one the next session starts. An entry that is off or already right is left alone.
    /// None when nothing had to be written or the writing worked; else what went wrong.
    std::optional<std::string> followThisProgram();

    std::filesystem::path entryFile() const;
    /// The entry's text; none when `executable` cannot be written into an entry (a line break).
    static std::optional<std::string> entryText(const std::string& executable);
    /// One argument of an entry's Exec line, quoted and escaped so that no character of the path
    /// is read as a field code, a separator or a quote.
    static std::string execArgument(const std::string& argument);

  private:
    std::filesystem::path configHome_;
    std::string executable_;
};

} // namespace Platform::Posix
