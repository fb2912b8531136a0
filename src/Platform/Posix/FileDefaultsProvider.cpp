#include "Platform/Posix/FileDefaultsProvider.h"

#include <QLoggingCategory>
#include <cstdlib>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcDefaults)

namespace Platform {

FileDefaultsProvider::FileDefaultsProvider(RunLoop& loop, std::string appDomain, std::filesystem::path folder)
    : loop_(loop), appDomain_(std::move(appDomain)), folder_(std::move(folder)) {}

std::filesystem::path FileDefaultsProvider::defaultFolder() {
    // Relative values are ignored, as the base-directory rules ask.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return std::filesystem::path(config) / "tavrelin";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/") / ".config" / "tavrelin";
}

bool FileDefaultsProvider::isValidDomainName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::shared_ptr<Defaults> FileDefaultsProvider::standard() {
    std::lock_guard lock(mutex_);
    if (!standard_) standard_ = std::make_shared<FileDefaults>("", fileFor(appDomain_), loop_);
    return standard_;
}

std::shared_ptr<Defaults> FileDefaultsProvider::suite(const std::string& name) {
    if (name == appDomain_) return nullptr;
    // A name is a file name here: one that could point outside the folder is refused.
    if (!isValidDomainName(name)) {
        qCWarning(lcDefaults, "Refusing defaults suite with the name \"%s\"", name.c_str());
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    auto& slot = suites_[name];
    if (!slot) slot = std::make_shared<FileDefaults>(name, fileFor(name), loop_);
    return slot;
}

std::shared_ptr<const Defaults> FileDefaultsProvider::foreign(const std::string& name) {
    if (name == appDomain_) return standard();
    if (!isValidDomainName(name)) return nullptr;
    std::error_code ec;
    const auto file = fileFor(name);
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    // Read afresh each time: its owner may have changed it.
    return FileDefaults::openReadOnly(name, file);
}

std::optional<std::string> FileDefaultsProvider::flush() {
    std::vector<std::shared_ptr<FileDefaults>> open;
    {
        std::lock_guard lock(mutex_);
        if (standard_) open.push_back(standard_);
        for (const auto& [name, domain] : suites_)
            open.push_back(domain);
    }
    std::optional<std::string> problem;
    // Every domain is flushed, whatever an earlier one met.
    for (const auto& domain : open)
        if (auto unsaved = domain->flush(); unsaved && !problem) problem = std::move(unsaved);
    return problem;
}

} // namespace Platform
