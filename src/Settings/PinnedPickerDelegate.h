#pragma once
#include <optional>
#include <string>

#include "Platform/AppBundles.h"
#include "Platform/FileSystem.h"
#include "Platform/SystemLocations.h"

/// What the open panel of the pinned-apps pane may choose: apps inside the applications folders of the
/// platform's table, and of those only what the platform's `apps` call an app (a link or a menu
/// folder may carry an app's ending); without `apps`, the name and the place decide. Other folders
/// can still be opened to look inside them.
class PinnedPickerDelegate {
  public:
    struct Error {
        std::string domain;
        int code = 0;
        std::string message;
        bool operator==(const Error&) const = default;
    };

    /// The refusal's message, as the panel and the Settings window say it.
    static constexpr const char* refusal = "Please choose an app from an Applications folder.";

    PinnedPickerDelegate(Platform::SystemLocations places, const Platform::FileSystem& fileSystem,
                         const Platform::AppBundles* apps = nullptr)
        : places_(std::move(places)), fileSystem_(fileSystem), apps_(apps) {}
    /// The table of a user whose home is `home`.
    PinnedPickerDelegate(const std::string& home, const Platform::FileSystem& fileSystem)
        : PinnedPickerDelegate(Platform::SystemLocations::forHome(home, "", ""), fileSystem) {}

    const std::string& home() const { return places_.homeFolder; }
    /// Whether the panel lets the user select or open the item at `path`.
    bool shouldEnable(const std::string& path) const;
    /// Nothing when the choice is accepted, else the error the panel shows.
    std::optional<Error> validate(const std::string& path) const;

  private:
    bool isAllowed(const std::string& path) const;

    Platform::SystemLocations places_;
    const Platform::FileSystem& fileSystem_;
    const Platform::AppBundles* apps_ = nullptr;
};
