#include "App/MainBundle.h"

#ifndef TAVRELIN_BUILD_NUMBER
#define TAVRELIN_BUILD_NUMBER "1"
#endif

namespace MainBundle {

Platform::PlistValue info() {
    // No update signing key: this build carries none (there is no update service to check with).
    return Platform::PlistValue(Platform::PlistValue::Dictionary{
        {"CFBundleName", Platform::PlistValue(std::string("Tavrelin"))},
        {"CFBundleIdentifier", Platform::PlistValue(std::string("com.tavrelin.app"))},
        {"CFBundleShortVersionString", Platform::PlistValue(std::string(TAVRELIN_VERSION))},
        {"CFBundleVersion", Platform::PlistValue(std::string(TAVRELIN_BUILD_NUMBER))},
    });
}

} // namespace MainBundle
