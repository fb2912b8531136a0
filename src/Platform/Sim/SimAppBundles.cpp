#include "Platform/Sim/SimAppBundles.h"

namespace Platform::Sim {
namespace {

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

void SimAppBundles::addBundle(const std::string& path, Bundle bundle) {
    std::lock_guard guard(mutex_);
    bundles_[withoutTrailingSlash(path)] = std::move(bundle);
}

void SimAppBundles::removeBundle(const std::string& path) {
    std::lock_guard guard(mutex_);
    bundles_.erase(withoutTrailingSlash(path));
}

void SimAppBundles::addFile(const std::string& path) {
    std::lock_guard guard(mutex_);
    files_[withoutTrailingSlash(path)] = true;
}

std::optional<PlistValue::Dictionary> SimAppBundles::infoDictionary(const std::string& bundlePath) const {
    std::lock_guard guard(mutex_);
    auto it = bundles_.find(withoutTrailingSlash(bundlePath));
    if (it == bundles_.end()) return std::nullopt;
    return it->second.info;
}

ImageRef SimAppBundles::resourceImage(const std::string& bundlePath, const std::string& fileName) const {
    std::lock_guard guard(mutex_);
    reads_.push_back(withoutTrailingSlash(bundlePath) + "|" + fileName);
    if (!isPlainFileName(fileName)) return nullptr;
    auto it = bundles_.find(withoutTrailingSlash(bundlePath));
    if (it == bundles_.end()) return nullptr;
    auto file = it->second.resources.find(fileName);
    return file == it->second.resources.end() ? nullptr : file->second;
}

ImageRef SimAppBundles::fileIcon(const std::string& path) const {
    std::lock_guard guard(mutex_);
    const auto key = withoutTrailingSlash(path);
    if (!bundles_.count(key) && !files_.count(key)) return nullptr;
    return Image::filled(4, 4, {128, 128}, fileIconColour);
}

std::vector<std::string> SimAppBundles::resourceReads() const {
    std::lock_guard guard(mutex_);
    return reads_;
}

} // namespace Platform::Sim
