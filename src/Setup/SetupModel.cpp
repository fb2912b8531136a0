/*
 * Holds the state of the setup and passes each choice on to the preferences, the bars and the
 * system services. The constructor fills the fields from those sources; the setters for the look
 * update the field first, then the preference, then the bars, so a restyle finds the new value
 * stored. Each step change calls `poll`, which on the permissions step checks the permissions and
 * may start the initial screen capture. Bar actions and services are optional functions, tested
 * before they are called.
 */
#include "Setup/SetupModel.h"

#include <cmath>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Actions/PermissionProbes.h"
#include "Engine/Previews/ThumbnailProvider.h"
#include "Engine/Rules/DisplayNaming.h"
#include "Platform/Desktop.h"
#include "Settings/Preferences.h"
#include "Setup/SetupText.h"

std::vector<SetupDisplay>
SetupDisplay::list(const std::vector<std::tuple<uint32_t, std::string, SnapPosition>>& screens) {
    std::vector<std::string> names;
    for (const auto& s : screens)
        names.push_back(std::get<1>(s));
    // Names and screens are matched by index below, so the unique names must keep the count and
    // order.
    names = DisplayNaming::uniqueNames(names);
    std::vector<SetupDisplay> out;
    for (std::size_t i = 0; i < screens.size(); ++i)
        out.push_back({std::get<0>(screens[i]), names[i], std::get<2>(screens[i])});
    return out;
}

SetupModel::Services SetupModel::platformServices(Platform::Desktop& desktop, Platform::RunLoop& loop,
                                                  std::shared_ptr<Platform::Defaults> standardDefaults,
                                                  std::optional<std::string> ownBundleID,
                                                  OperatingModePolicy::SharedGate mode) {
    // Captured as plain pointers, so the desktop and the loop must outlive the returned services.
    // The screen capture and the main display are looked up at each call, not when the services
    // are built.
    Platform::Desktop* d = &desktop;
    Platform::RunLoop* l = &loop;
    Services s;
    auto probes = PermissionProbes::forDesktop(desktop, std::move(standardDefaults), std::move(mode));
    s.checkAccessibility = std::move(probes.checkAccessibility);
    s.checkScreenRecording = std::move(probes.checkScreenRecording);
    s.requestAccessibility = std::move(probes.requestAccessibility);
    s.requestScreenRecording = std::move(probes.requestScreenRecording);
    s.loginStatus = [d] { return d->loginItems().status(); };
    s.setLogin = [d](bool on) { return d->loginItems().setEnabled(on); };
    s.initialCapture = [d, l, ownBundleID](std::function<void(bool)> done) {
        ThumbnailProvider::performInitialCapture(d->screenCapture(), *l, ownBundleID,
                                                 d->windowServer().mainDisplay(), std::move(done));
    };
    s.words = desktop.words();
    return s;
}

SetupModel::SetupModel(Preferences& preferences, SetupBarActions bars, Services services)
    : flow(preferences), preferences_(preferences), bars_(std::move(bars)), services_(std::move(services)) {
    // Loading writes nothing and moves no bar.
    position = bars_.currentPosition ? bars_.currentPosition() : SnapPosition{};
    displays = bars_.displays ? bars_.displays() : std::vector<SetupDisplay>{};
    showBarOnMain = preferences_.showBarOnDockDisplay();
    hidingMode = preferences_.hidingMode();
    fadeUntilHovered = preferences_.fadeUntilHovered();
    glassEffect = preferences_.glassEffect();
    iconSize = preferences_.iconSize();
    loginStatus = services_.loginStatus ? services_.loginStatus() : Platform::LoginItemStatus::notFound;
    betaUpdates = preferences_.betaUpdates();

    const auto weak = life_.weak();
    flow.onStepChanged = [weak](SetupStep step) {
        SetupModel* self = weak.get();
        if (!self) return;
        if (self->bars_.setSampleBarsVisible) self->bars_.setSampleBarsVisible(step == SetupStep::appearance);
        // The bar callback may have destroyed the model, so it is looked up again before use.
        if (weak.get()) self->poll();
    };
    // A flow resumed on the permissions step took that step before the handler above was attached,
    // so its first check is made here.
    poll();
}

void SetupModel::setShowBarOnMain(bool value) {
    const bool changed = value != showBarOnMain();
    showBarOnMain = value;
    if (!changed) return;
    preferences_.setShowBarOnDockDisplay(value);
    if (bars_.showBarOnMainChanged) bars_.showBarOnMainChanged();
}

// The preference is written even for the same value, but the bars are restyled only on a change.
// The setters for fade, glass and icon size work alike.
void SetupModel::setHidingMode(HidingMode value) {
    const bool changed = value != hidingMode();
    hidingMode = value;
    preferences_.setHidingMode(value);
    if (changed && bars_.applyLook) bars_.applyLook();
}

void SetupModel::setFadeUntilHovered(bool value) {
    const bool changed = value != fadeUntilHovered();
    fadeUntilHovered = value;
    preferences_.setFadeUntilHovered(value);
    if (changed && bars_.applyLook) bars_.applyLook();
}

void SetupModel::setGlassEffect(bool value) {
    const bool changed = value != glassEffect();
    glassEffect = value;
    preferences_.setGlassEffect(value);
    if (changed && bars_.applyLook) bars_.applyLook();
}

void SetupModel::setIconSize(double value) {
    // A NaN never equals anything, so it always counts as a change.
    const bool changed = !(value == iconSize());
    iconSize = value;
    preferences_.setIconSize(value);
    if (changed && bars_.applyLook) bars_.applyLook();
}

void SetupModel::setBetaUpdates(bool value) {
    betaUpdates = value;
    preferences_.setBetaUpdates(value);
}

bool SetupModel::shouldPollPermissions() const {
    return flow.step() == SetupStep::permissions && flow.mode() == OperatingMode::normal;
}

// Does nothing outside the permissions step of the normal mode. A check that is not provided
// counts as not granted. Only Accessibility feeds back into the flow, where it gates Continue;
// screen recording leads to the initial capture instead.
void SetupModel::poll() {
    if (!shouldPollPermissions()) return;
    const bool accessibility = services_.checkAccessibility && services_.checkAccessibility();
    const bool screen = services_.checkScreenRecording && services_.checkScreenRecording();
    if (accessibility != flow.accessibilityGranted()) flow.accessibilityGranted = accessibility;
    if (screen != screenRecordingGranted()) screenRecordingGranted = screen;
    runInitialCaptureIfNeeded(screen);
}

void SetupModel::runInitialCaptureIfNeeded(bool granted) {
    // Reached on each poll of the permissions step, so the flag keeps a second capture from
    // starting while one is under way, and the stored mark keeps it from running again after a
    // success.
    if (!granted || initialCaptureRunning_ || preferences_.screenRecordingInitialCaptureDone()) return;
    if (!services_.initialCapture) return;
    // Set before the call: if the capture reported back at once, setting it afterwards would undo
    // the reset and block further tries.
    initialCaptureRunning_ = true;
    const auto weak = life_.weak();
    services_.initialCapture([weak](bool captured) {
        SetupModel* self = weak.get();
        if (!self) return;
        // Only a capture that produced a picture counts; a failed one is tried again later.
        if (captured) self->preferences_.setScreenRecordingInitialCaptureDone(true);
        self->initialCaptureRunning_ = false;
    });
}

void SetupModel::reloadDisplays() {
    displays = bars_.displays ? bars_.displays() : std::vector<SetupDisplay>{};
    // A target whose display is no longer listed falls back to every display.
    if (const auto id = target().display) {
        const auto& list = displays();
        if (std::none_of(list.begin(), list.end(), [&](const SetupDisplay& d) { return d.id == *id; }))
            target = SetupPositionTarget::all();
    }
}

// An empty result means there is no single answer: the displays stand at different positions, or
// the targeted one is not listed. Two displays at the same position give that position while the
// target is all; once one of them moves elsewhere, the result is empty. Without displays,
// `position` answers.
std::optional<SnapPosition> SetupModel::selectedPosition() const {
    const auto& list = displays();
    if (const auto id = target().display) {
        for (const auto& d : list)
            if (d.id == *id) return d.position;
        return std::nullopt;
    }
    if (list.empty()) return position();
    for (const auto& d : list)
        if (!(d.position == list.front().position)) return std::nullopt;
    return list.front().position;
}

// With one display as the target, `position` keeps its value, and a display that is not listed
// makes the call do nothing. After a move the list is read again from the bars rather than patched
// here.
void SetupModel::choosePosition(const SnapPosition& p) {
    if (const auto id = target().display) {
        const auto& list = displays();
        if (std::none_of(list.begin(), list.end(), [&](const SetupDisplay& d) { return d.id == *id; }))
            return;
        if (bars_.setDisplayPosition) bars_.setDisplayPosition(*id, p);
        reloadDisplays();
        return;
    }
    position = p;
    if (bars_.setPosition) bars_.setPosition(p);
    reloadDisplays();
}

// Looks at all displays whatever the target is, unlike `selectedPosition`.
std::string SetupModel::positionSummary() const {
    const auto& list = displays();
    if (list.empty()) return SetupText::positionName(position());
    for (const auto& d : list)
        if (!(d.position == list.front().position)) return "Different for each display";
    return SetupText::positionName(list.front().position);
}

std::string SetupModel::doneFooter() const {
    // Without a function to ask, the status area counts as shown.
    const bool shown = !services_.statusAreaShown || services_.statusAreaShown();
    return SetupText::doneFooter(words(), shown, services_.startCommand);
}

// A login item still waiting for approval counts as on.
bool SetupModel::openAtLogin() const {
    return loginStatus() == Platform::LoginItemStatus::enabled ||
           loginStatus() == Platform::LoginItemStatus::requiresApproval;
}

void SetupModel::setOpenAtLogin(bool on) {
    std::optional<std::string> error = services_.setLogin
                                           ? services_.setLogin(on)
                                           : std::optional<std::string>("Login items are not available.");
    if (error)
        loginError = "The login item setting could not be changed: " + *error;
    else
        loginError = std::nullopt;
    // Read again even after an error, so `openAtLogin()` follows the reported status and not the
    // requested value.
    refreshLoginStatus();
}

void SetupModel::refreshLoginStatus() {
    loginStatus = services_.loginStatus ? services_.loginStatus() : Platform::LoginItemStatus::notFound;
}

void SetupModel::requestAccessibility() {
    const bool opened = services_.requestAccessibility && services_.requestAccessibility();
    // Both requests share `unopenedPane`, so it tells about the latest one only: a pane that opens
    // also clears the mark left by the other request.
    unopenedPane = opened ? std::nullopt : std::optional(Platform::SettingsPane::accessibility);
}

void SetupModel::requestScreenRecording() {
    const bool opened = services_.requestScreenRecording && services_.requestScreenRecording();
    unopenedPane = opened ? std::nullopt : std::optional(Platform::SettingsPane::screenRecording);
}

// Puts one observer on each field listed here, each with its own copy of `changed`, so the
// function passed in need not live on. A new observable field goes unreported until it is added to
// this list.
std::vector<Platform::ObserverToken> SetupModel::observeAll(const std::function<void()>& changed) {
    std::vector<Platform::ObserverToken> tokens;
    const auto add = [&](auto& field) {
        tokens.push_back(field.observe([changed](const auto&) { changed(); }));
    };
    add(flow.step);
    add(flow.mode);
    add(flow.isFinished);
    add(flow.accessibilityGranted);
    add(screenRecordingGranted);
    add(position);
    add(displays);
    add(target);
    add(showBarOnMain);
    add(hidingMode);
    add(fadeUntilHovered);
    add(glassEffect);
    add(iconSize);
    add(loginStatus);
    add(loginError);
    add(betaUpdates);
    add(experimentalOpen);
    add(unopenedPane);
    return tokens;
}
