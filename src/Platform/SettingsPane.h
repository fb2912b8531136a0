#pragma once

namespace Platform {

/// The pages of the system's settings where the user grants a permission by hand.
enum class SettingsPane { accessibility, screenRecording };

} // namespace Platform
