#pragma once
#include "Platform/AppBundles.h"

namespace Platform {

/// Application bundles in real folders: the information list in its XML form, resource images
/// in any format Qt reads, file icons from the desktop's icon provider.
class QtAppBundles final : public AppBundles {
  public:
    /// A folder whose name ends in ".app".
    bool isApp(const std::string& path) const override;
    std::optional<PlistValue::Dictionary> infoDictionary(const std::string& bundlePath) const override;
    ImageRef resourceImage(const std::string& bundlePath, const std::string& fileName) const override;
    ImageRef fileIcon(const std::string& path) const override;
};

} // namespace Platform
