#pragma once
#include <cstdint>

namespace Platform {

/// The kinds of Space the window server reports in a Space's "type" field; other values are kinds
/// the app does not treat.
namespace SpaceType {
inline constexpr int64_t desktop = 0;
inline constexpr int64_t fullScreen = 4;
} // namespace SpaceType

} // namespace Platform
