/*
 * Answers the app's update questions with no updater behind them. start() looks for a usable
 * signing key and keeps the result for hasSigningKey(); it launches nothing. The check command
 * ends in an alert, and the channels come from the stored setting.
 */
#include "App/UpdateController.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdates, "tavrelin.updates")

namespace UpdateSupport {

bool isConfigured(const Platform::PlistValue& publicKey) {
    const std::string* text = publicKey.asString();
    if (!text) return false;
    // " \n" holds nothing but white space, so the search gives npos and the key counts as missing;
    // " k" is found at index 1 and counts.
    return text->find_first_not_of(" \t\n\r\v\f") != std::string::npos;
}

} // namespace UpdateSupport

UpdateController::UpdateController(std::shared_ptr<Platform::Defaults> defaults,
                                   Platform::AlertPresenter& alerts, std::function<void()> activateApp)
    : defaults_(std::move(defaults)), alerts_(alerts), activateApp_(std::move(activateApp)) {}

void UpdateController::start(const Platform::PlistValue& bundleInfo) {
    // The first call decides signingKeyFound_; later ones return before reading their dictionary.
    if (started_) return;
    started_ = true;
    const auto info = bundleInfo.dictionaryOrEmpty();
    const auto key = info.find(UpdateSupport::publicKeyEntry);
    signingKeyFound_ = key != info.end() && UpdateSupport::isConfigured(key->second);
    if (signingKeyFound_)
        qCInfo(lcUpdates) << "An update signing key is present, but this platform has no update service;"
                          << "running without an updater";
}

void UpdateController::checkForUpdates() {
    if (activateApp_) activateApp_();
    Platform::AlertSpec alert;
    alert.message = "Updates are not configured";
    alert.informativeText = "This copy of Tavrelin does not include an update signing key, so it cannot "
                            "check for or install updates.";
    alert.buttons = {"OK"};
    alerts_.run(alert);
}

bool UpdateController::validateMenuItem() const {
    // Without an updater the command stays available to explain why nothing can be checked.
    return true;
}

std::set<std::string> UpdateController::allowedChannels() const {
    // With no defaults object, or no boolean to be had from the value, beta counts as off.
    const bool beta = defaults_ && defaults_->object("betaUpdates").asBool().value_or(false);
    if (beta) return {"beta"};
    return {};
}

void UpdateController::willShowUpdate(bool handledByStandardInterface) {
    if (handledByStandardInterface && activateApp_) activateApp_();
}
