#pragma once
#include <optional>
#include <string>

#include "Platform/FileSystem.h"

/// What the open panel of the pinned-apps pane may choose: app bundles inside an Applications folder.
/// Other folders can still be opened to look inside them.
class PinnedPickerDelegate {
  public:
    struct Error {
        std::string domain;
        int code = 0;
        std::string message;
        bool operator==(const Error&) const = default;
    };

    PinnedPickerDelegate(std::string home, const Platform::FileSystem& fileSystem)
        : home_(std::move(home)), fileSystem_(fileSystem) {}

    const std::string& home() const { return home_; }
    /// Whether the panel lets the user select or open the item at `path`.
    bool shouldEnable(const std::string& path) const;
    /// Nothing when the choice is accepted, else the error the panel shows.
    std::optional<Error> validate(const std::string& path) const;

  private:
    std::string home_;
    const Platform::FileSystem& fileSystem_;
};
