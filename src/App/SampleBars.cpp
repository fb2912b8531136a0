#include "App/SampleBars.h"

#include "Engine/Rules/RecentAppsStore.h"
#include "Engine/Sensing/ChangeMonitor.h"
#include "Platform/Defaults.h"
#include "Platform/Desktop.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Support/MemoryDefaults.h"
#include "Settings/BarPositionStore.h"
#include "Settings/ClickRecordStore.h"
#include "Settings/PinnedAppsStore.h"
#include "UI/Bar/Content/SampleBarContentSource.h"
#include "UI/Bar/Placement/BarPlacement.h"

/// The sample controller and the stores it alone uses; they go together.
struct SampleBars::State {
    /// The sample stores announce their changes here, apart from the user's own stores.
    std::unique_ptr<Platform::NotificationCenter> center;
    std::unique_ptr<BarPositionStore> positions;
    std::unique_ptr<ClickRecordStore> clicks;
    std::unique_ptr<RecentAppsStore> recents;
    std::unique_ptr<PinnedAppsStore> pinned;
    std::unique_ptr<BarController> controller;

    ~State() {
        // The controller first: it stops before the stores it reads go away; the click store's
        // activation observer ends with it.
        if (controller) controller->stop();
        controller.reset();
        clicks.reset();
    }
};

SampleBars::SampleBars(BarController::Services services, Preferences& preferences,
                       Platform::DefaultsProvider& provider)
    : services_(std::move(services)), preferences_(preferences), defaults_(provider.suite(suiteName)) {
    // A suite that cannot be opened must not fall back to the user's own domain.
    if (!defaults_) defaults_ = std::make_shared<Platform::MemoryDefaults>(suiteName);
}

SampleBars::~SampleBars() {
    hide();
}

BarController* SampleBars::controller() {
    return state_ ? state_->controller.get() : nullptr;
}

void SampleBars::show(SnapPosition position, const std::map<uint32_t, SnapPosition>& perDisplay) {
    position_ = position;
    if (state_) {
        moveTo(position);
    } else {
        auto state = std::make_unique<State>();
        auto& desktop = *services_.desktop;
        state->center = std::make_unique<Platform::NotificationCenter>(services_.loop);
        auto services = services_;
        services.notifications = state->center.get();
        // The sample positions live only as long as the samples: none reaches a file.
        state->positions =
            std::make_unique<BarPositionStore>(std::make_shared<Platform::MemoryDefaults>(suiteName));
        state->clicks = std::make_unique<ClickRecordStore>(desktop.workspace());
        state->recents = std::make_unique<RecentAppsStore>(
            defaults_, services_.ownBundleID, desktop.workspace(), *services_.fileSystem, *services_.clock);
        state->pinned = std::make_unique<PinnedAppsStore>(defaults_, *state->center, services_.ownBundleID);
        state->controller = std::make_unique<BarController>(
            services,
            BarStores{*state->positions, preferences_, *state->clicks, *state->recents, *state->pinned},
            std::make_unique<SampleBarContentSource>());
        state_ = std::move(state);
        state_->controller->startShowing();
        moveTo(position);
    }
    for (const auto& [display, p] : perDisplay)
        moveTo(display, p);
    if (!state_->controller->isStopped()) state_->controller->monitor().poll(true, true);
}

void SampleBars::moveTo(SnapPosition position) {
    if (!state_) return;
    // Every display takes the one position, also those whose own position was set before.
    auto& placement = state_->controller->placement();
    placement.setFallbackPosition(position);
    placement.resetAllPositions();
}

void SampleBars::moveTo(uint32_t displayID, SnapPosition position) {
    if (state_) state_->controller->placement().setPosition(position, displayID);
}

void SampleBars::hide() {
    state_.reset();
}
