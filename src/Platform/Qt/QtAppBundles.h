#pragma once
#include <functional>
#include <string>

#include "Platform/AppBundles.h"

namespace Platform {

/// Application bundles in real folders: the information list in its XML form, resource images
/// in any format Qt reads, file icons by the names of their types in the desktop's icon theme.
class QtAppBundles final : public AppBundles {
  public:
    /// The picture the desktop's icon theme holds under an icon name ("application-pdf"); none when
    /// it holds none. Called from any thread.
    using ThemedIcon = std::function<ImageRef(const std::string& iconName)>;

    /// File icons from `themedIcon`; without one every file gets a plain page.
    explicit QtAppBundles(ThemedIcon themedIcon = nullptr) : themedIcon_(std::move(themedIcon)) {}
    /// A folder whose name ends in ".app".
    bool isApp(const std::string& path) const override;
    std::optional<PlistValue::Dictionary> infoDictionary(const std::string& bundlePath) const override;
    ImageRef resourceImage(const std::string& bundlePath, const std::string& fileName) const override;
    /// The theme's picture of the type of the file (its MIME type's icon, else its broader kind's,
    /// which for a folder is the folder icon), else a plain page. Any thread: the theme's files are
    /// read and drawn into an image here, with none of Qt's icon machinery.
    ImageRef fileIcon(const std::string& path) const override;

  private:
    ThemedIcon themedIcon_;
};

} // namespace Platform
