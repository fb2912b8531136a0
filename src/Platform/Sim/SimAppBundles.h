#pragma once
#include <map>
#include <mutex>
#include <string>

#include "Platform/AppBundles.h"

namespace Platform::Sim {

/// The simulated desktop's installed app bundles, in memory: each a folder with its information
/// list and its resource files (a picture, or a damaged file that holds none). Other paths can be
/// marked as existing, so the workspace has an icon for them.
class SimAppBundles final : public AppBundles {
  public:
    static constexpr uint32_t fileIconColour = 0xffd0d6de;

    struct Bundle {
        /// None plays an information list that cannot be read.
        std::optional<PlistValue::Dictionary> info;
        /// Resource files by name; a null image is a file that holds no valid picture.
        std::map<std::string, ImageRef> resources;
        /// False plays what reads like an app but is none: a desktop entry of a link or a menu folder.
        bool isApp = true;
    };

    void addBundle(const std::string& path, Bundle bundle);
    void removeBundle(const std::string& path);
    /// Something that is not a bundle exists at `path`.
    void addFile(const std::string& path);
    /// An app of the world lives at `path`: it gets a made-up icon of its own (its bundle's
    /// information and resources, if any, stay as they are).
    void addAppIcon(const std::string& path, const std::string& name);

    /// A bundle it holds that is an app, or an app of the world.
    bool isApp(const std::string& path) const override;
    std::optional<PlistValue::Dictionary> infoDictionary(const std::string& bundlePath) const override;
    ImageRef resourceImage(const std::string& bundlePath, const std::string& fileName) const override;
    ImageRef fileIcon(const std::string& path) const override;

    /// Resource reads asked for so far, as "bundle path|file name".
    std::vector<std::string> resourceReads() const;
    /// How often the icon of `path` was asked for so far.
    int fileIconReads(const std::string& path) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, Bundle> bundles_;
    std::map<std::string, bool> files_;
    mutable std::vector<std::string> reads_;
    mutable std::map<std::string, int> iconReads_;
    /// One picture per bundle, made on first use: a bundle's icon stays the same image.
    mutable std::map<std::string, ImageRef> bundleIcons_;
    std::map<std::string, std::string> appNames_;
};

} // namespace Platform::Sim
