#pragma once
#include <optional>
#include <string>

#include "Base/PlistValue.h"

/// The fixed texts of the About window and how its version line is put together.
namespace AboutText {

inline constexpr const char* websiteURL = "https://tavrelin.org";
inline constexpr const char* feedbackAddress = "feedback@tavrelin.org";
inline constexpr const char* copyrightNotice = "Copyright © 2026 The Tavrelin developers";

/// "Version 1.2 (build 45)", "Version 1.2", "Build 45" or "Version unknown"; spaces and tabs
/// around either part do not count.
std::string versionLine(const std::optional<std::string>& shortVersion,
                        const std::optional<std::string>& build);
/// The line for a bundle's information dictionary (its short version and build, each only when
/// it is text).
std::string versionLine(const Platform::PlistValue& bundleInfo);

} // namespace AboutText
