#pragma once
#include <string>
#include <vector>

namespace Platform {

/// What a freedesktop session offers a workspace: the file manager, default handlers and the
/// handlers' registry. A real desktop backend's workspace answers through it.
class QtWorkspaceServices {
  public:
    /// `dataDirs` and `configDirs` are searched for handler registrations, most important first;
    /// empty: the XDG ones of this session.
    QtWorkspaceServices(std::vector<std::string> dataDirs = {}, std::vector<std::string> configDirs = {});

    /// Shows the files selected in the file manager (FileManager1 over the session bus); false
    /// when no file manager answered.
    bool revealInFileManager(const std::vector<std::string>& paths) const;
    /// Opens a URL or a path with its default handler. A file that could run (a program, a
    /// script, a desktop entry) is shown in the file manager instead: opening never runs it.
    /// False when nothing handles it.
    bool open(const std::string& urlOrPath) const;
    /// Whether some installed app says it handles `scheme` ("mailto").
    bool hasHandler(const std::string& scheme) const;
    /// Whether opening `path` could run it rather than show it.
    static bool couldRun(const std::string& path);

  private:
    std::vector<std::string> dataDirs_;
    std::vector<std::string> configDirs_;
};

} // namespace Platform
