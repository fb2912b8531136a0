#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/Defaults.h"
#include "Platform/Posix/FileDefaults.h"
#include "Platform/RunLoop.h"

namespace Platform {

/// Domains kept as JSON files, one per domain, `<folder>/<domain>.json`. The standard domain is
/// the app's identifier; a suite is its own file; another app's domain is read-only and exists
/// only when its file does. The app's own domains are written off the main thread through `loop`.
class FileDefaultsProvider : public DefaultsProvider {
  public:
    explicit FileDefaultsProvider(RunLoop& loop, std::string appDomain = "com.tavrelin.app",
                                  std::filesystem::path folder = defaultFolder());

    /// `$XDG_CONFIG_HOME/tavrelin`, else `~/.config/tavrelin`.
    static std::filesystem::path defaultFolder();
    /// Domain names become file names: letters, digits, '.', '-' and '_' only, not starting with '.'.
    static bool isValidDomainName(const std::string& name);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path fileFor(const std::string& domain) const { return folder_ / (domain + ".json"); }

    std::shared_ptr<Defaults> standard() override;
    std::shared_ptr<Defaults> suite(const std::string& name) override;
    std::shared_ptr<const Defaults> foreign(const std::string& name) override;
    std::optional<std::string> flush() override;

  private:
    RunLoop& loop_;
    const std::string appDomain_;
    const std::filesystem::path folder_;
    std::mutex mutex_;
    std::shared_ptr<FileDefaults> standard_;
    // One object per file, so that every holder of a suite sees the others' changes.
    std::map<std::string, std::shared_ptr<FileDefaults>> suites_;
};

} // namespace Platform
