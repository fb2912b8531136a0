/*
 * Holds the state of the permissions pages and moves it along as grants change. poll() is the
 * centre: it reads both checks, updates the observable fields and may start a delayed step to the
 * next page. Page changes and the app's own activation run it too, so the state is fresh at those
 * moments. The work that touches the system sits in the replaceable services, and an absent check
 * or request counts as a plain "no".
 */
#include "UI/Permissions/PermissionsModel.h"

#include "Engine/Actions/PermissionProbes.h"
#include "Platform/Desktop.h"
#include "Platform/Relauncher.h"
#include "Platform/Workspace.h"
#include "UI/Permissions/PermissionsText.h"

namespace {
constexpr double permissionsAdvanceDelay = 1.0;
}

PermissionsModel::Services PermissionsModel::platformServices(
    Platform::Desktop& desktop, std::shared_ptr<Platform::Defaults> standardDefaults,
    Platform::Relauncher* relauncher, std::function<void()> terminate, OperatingModePolicy::SharedGate mode) {
    Services s;
    auto probes = PermissionProbes::forDesktop(desktop, std::move(standardDefaults), std::move(mode));
    s.checkAccessibility = std::move(probes.checkAccessibility);
    s.checkScreenRecording = std::move(probes.checkScreenRecording);
    s.requestAccessibility = std::move(probes.requestAccessibility);
    s.requestScreenRecording = std::move(probes.requestScreenRecording);
    // Without a relauncher this answers false, which restart() reports as a failure instead of
    // quitting. The pointer is kept, so the relauncher must outlive these services.
    s.relaunch = [relauncher] { return relauncher && relauncher->relaunchAfterExit(); };
    s.terminate = std::move(terminate);
    s.words = desktop.words();
    return s;
}

PermissionsModel::PermissionsModel(Platform::RunLoop& loop, Platform::Workspace& workspace, Services services)
    : loop_(loop), services_(std::move(services)) {
    accessibilityGranted = services_.checkAccessibility && services_.checkAccessibility();
    screenRecordingGranted = services_.checkScreenRecording && services_.checkScreenRecording();
    // Callbacks hold a weak handle, so one that runs after the model is gone finds null and does
    // nothing.
    const auto weak = life_.weak();
    Platform::Workspace* ws = &workspace;
    activeObserver_ = workspace.notificationCenter().observe(Platform::Workspace::appActivated, nullptr,
                                                             [weak, ws](const Platform::RunningApp& app) {
                                                                 // The notification comes for every app that is
                                                                 // activated; only our own return to the front
                                                                 // counts.
                                                                 if (app.pid != ws->ownProcessID()) return;
                                                                 if (PermissionsModel* self = weak.get())
                                                                     self->applicationDidBecomeActive();
                                                             });
}

std::string PermissionsModel::doneSubtitle() const {
    // With no way to ask, the status area is taken as shown.
    const bool shown = !services_.statusAreaShown || services_.statusAreaShown();
    return PermissionsText::doneSubtitle(words(), shown, services_.startCommand);
}

void PermissionsModel::poll() {
    const bool accessibility = services_.checkAccessibility && services_.checkAccessibility();
    const bool screen = services_.checkScreenRecording && services_.checkScreenRecording();
    // Must be worked out before the field is overwritten below, or a fresh grant could not be told
    // from an old one.
    const bool newGrant = accessibility && !accessibilityGranted();
    if (accessibility != accessibilityGranted()) accessibilityGranted = accessibility;
    if (screen != screenRecordingGranted()) screenRecordingGranted = screen;
    if (screen) showRestart = false;
    // Only a grant found just now moves the page on. Opening this page with access already
    // recorded leaves it in place.
    if (newGrant && page() == PermissionsPage::accessibility) scheduleAdvance();
}

void PermissionsModel::scheduleAdvance() {
    const auto weak = life_.weak();
    advanceWork_ = loop_.postAfter(permissionsAdvanceDelay, [weak] {
        PermissionsModel* self = weak.get();
        if (!self) return;
        // In the second that has passed, the user may have changed page or withdrawn the access,
        // so both are tested again.
        if (self->page() == PermissionsPage::accessibility && self->accessibilityGranted()) self->goNext();
    });
}

void PermissionsModel::goNext() {
    const auto next = permissionsPageFromRaw(rawValue(page()) + 1);
    // On the last page there is no next value, and nothing changes.
    if (!next) return;
    // A waiting automatic step is dropped, so it cannot follow this move with a second one.
    advanceWork_.cancel();
    page = *next;
    poll();
}

void PermissionsModel::continueWithoutPreviews() {
    if (onDeclineScreenRecording) onDeclineScreenRecording();
    advanceWork_.cancel();
    page = PermissionsPage::done;
    poll();
}

void PermissionsModel::open(PermissionsPage p) {
    advanceWork_.cancel();
    page = p;
    poll();
}

void PermissionsModel::requestAccessibility() {
    const bool opened = services_.requestAccessibility && services_.requestAccessibility();
    // Remembers which settings pane failed to open; a later request that succeeds clears it.
    unopenedPane = opened ? std::nullopt : std::optional(Platform::SettingsPane::accessibility);
}

void PermissionsModel::grantScreenRecording() {
    // Set even when the request fails; the next activation uses it to decide whether to offer a
    // restart.
    openedScreenRecordingSettings = true;
    const bool opened = services_.requestScreenRecording && services_.requestScreenRecording();
    unopenedPane = opened ? std::nullopt : std::optional(Platform::SettingsPane::screenRecording);
}

void PermissionsModel::restart() {
    // Quitting without a new start arranged would just make the app vanish.
    if (!services_.relaunch || !services_.relaunch()) {
        restartFailed = true;
        return;
    }
    // Clears an earlier failure before quitting, now that the new start is arranged.
    restartFailed = false;
    if (services_.terminate) services_.terminate();
}

void PermissionsModel::applicationDidBecomeActive() {
    // Polling first matters: a grant made meanwhile hides the restart offer, and the test below
    // then sees it and does not bring it back.
    poll();
    if (openedScreenRecordingSettings && !screenRecordingGranted()) showRestart = true;
}

std::vector<Platform::ObserverToken> PermissionsModel::observeAll(const std::function<void()>& changed) {
    std::vector<Platform::ObserverToken> tokens;
    const auto add = [&](auto& field) {
        // Each subscription keeps its own copy of the callback and drops the new value, so the
        // listener has to read the model again.
        tokens.push_back(field.observe([changed](const auto&) { changed(); }));
    };
    add(page);
    add(accessibilityGranted);
    add(screenRecordingGranted);
    add(showRestart);
    add(restartFailed);
    add(unopenedPane);
    return tokens;
}
