/*
 * Answers an open panel's two questions, what to enable and what to accept, from one shared test,
 * so an item with the app ending is enabled exactly when validate would accept it.
 */
#include "Settings/PinnedPickerDelegate.h"

#include "Settings/PinnedSettingsRules.h"

namespace {

/// The extension of the last path component ("app" for "/Applications/Mail.app/"); a leading dot
/// starts a name, not an extension.
std::string extensionOf(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

} // namespace

bool PinnedPickerDelegate::isAllowed(const std::string& path) const {
    return PinnedSettingsRules::isAllowedPick(path, places_) && (!apps_ || apps_->isApp(path));
}

bool PinnedPickerDelegate::shouldEnable(const std::string& path) const {
    // An item without the app ending is enabled only as a folder to browse: a name without a dot
    // compares as "." and so goes to the directory check.
    if ("." + extensionOf(path) != places_.appBundleExtension) return fileSystem_.isDirectory(path);
    return isAllowed(path);
}

std::optional<PinnedPickerDelegate::Error> PinnedPickerDelegate::validate(const std::string& path) const {
    if (isAllowed(path)) return std::nullopt;
    return Error{"com.tavrelin.app", 1, refusal};
}
