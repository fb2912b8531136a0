#include "App/MainBundle.h"

namespace MainBundle {

Platform::PlistValue info() {
    // No update signing key: this build carries none (there is no update service to check with).
    return Platform::PlistValue(Platform::PlistValue::Dictionary{
        {"CFBundleName", Platform::PlistValue(std::string("Tavrelin"))},
        {"CFBundleIdentifier", Platform::PlistValue(std::string("com.tavrelin.app"))},
        {"CFBundleShortVersionString", Platform::PlistValue(std::string(TAVRELIN_VERSION))},
        {"CFBundleVersion", Platform::PlistValue(std::string("1"))},
    });
}

} // namespace MainBundle
