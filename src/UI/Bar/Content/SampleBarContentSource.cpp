/*
 * Fills the setup flow's bars with a made-up set of apps split into running, pinned and recent.
 * Each content call asks currentEntries() anew, so the three roles come from the same split as
 * long as the platform's sample list stays the same. Stores, window snapshot and display plan play
 * no part, apart from the preference that can switch the recent apps off.
 */
#include "UI/Bar/Content/SampleBarContentSource.h"

#include "Engine/Sensing/SnapshotPipeline.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Content/BarContentBuilder.h"

namespace {
using Entry = SampleBarContentSource::Entry;
// The fixed set has the same sizes as the split in entries(): three running, two pinned, three
// recent.
const Entry sampleRunning[] = {
    {"Finder", "com.apple.finder", "/System/Library/CoreServices/Finder.app"},
    {"Safari", "com.apple.Safari", "/Applications/Safari.app"},
    {"Mail", "com.apple.mail", "/System/Applications/Mail.app"},
};
const Entry samplePinned[] = {
    {"Notes", "com.apple.Notes", "/System/Applications/Notes.app"},
    {"Calendar", "com.apple.iCal", "/System/Applications/Calendar.app"},
};
const Entry sampleRecent[] = {
    {"Messages", "com.apple.MobileSMS", "/System/Applications/Messages.app"},
    {"Maps", "com.apple.Maps", "/System/Applications/Maps.app"},
    {"Photos", "com.apple.Photos", "/System/Applications/Photos.app"},
};

SampleBarContentSource::Entries currentEntries() {
    return SampleBarContentSource::entries(Platform::SystemLocations::current().sampleApps);
}
} // namespace

SampleBarContentSource::Entries
SampleBarContentSource::entries(const std::vector<Platform::SystemLocations::SampleApp>& installed) {
    // All or nothing: the roles need 3 + 2 + 3 = 8 apps. Seven installed apps give the whole fixed
    // set, never a mix. With eight or more, apps 0 to 2 are running, 3 and 4 pinned, 5 to 7
    // recent, and the rest are ignored.
    if (installed.size() < 8)
        return {{std::begin(sampleRunning), std::end(sampleRunning)},
                {std::begin(samplePinned), std::end(samplePinned)},
                {std::begin(sampleRecent), std::end(sampleRecent)}};
    auto entry = [&](std::size_t i) { return Entry{installed[i].name, installed[i].id, installed[i].path}; };
    return {{entry(0), entry(1), entry(2)}, {entry(3), entry(4)}, {entry(5), entry(6), entry(7)}};
}

BarContentSource::Kind SampleBarContentSource::kind() const {
    return Kind::sample;
}

std::function<WindowSnapshot()> SampleBarContentSource::snapshotMaker(BarContentBuilder&,
                                                                      const WindowEnumerator& enumerator) {
    // No minimized windows are looked for here, so minimizedFinder() keeps the base class's null.
    return SnapshotPipeline::sampleBars(enumerator);
}

BarItems SampleBarContentSource::items(BarContentBuilder& b, const BarCyclePlan::DisplayPlan&) {
    BarItems items;
    // Looping over a member of the returned value keeps the whole Entries alive until the loop
    // ends. Reaching the list through a function that returns a reference would not.
    for (const auto& e : currentEntries().pinned) {
        PinnedBarApp item;
        item.bundleID = e.bundleID;
        item.url = e.path;
        item.name = e.name;
        item.icon = b.bundleIcon(e.bundleID, e.path, b.renderedIconSize());
        items.pinned.push_back(std::move(item));
    }
    // pinnedItems and recentEntries stay empty: recents() and runningApps() here don't read them.
    return items;
}

std::vector<RecentApp> SampleBarContentSource::recents(BarContentBuilder& b, const BarItems&) {
    std::vector<RecentApp> recents;
    // The one setting that changes the sample's content, so the preview follows the choice about
    // recent apps.
    if (!b.stores().preferences.showRecentApps()) return recents;
    for (const auto& e : currentEntries().recent)
        recents.push_back({e.bundleID, e.path, e.name, b.bundleIcon(e.bundleID, e.path, 48)});
    return recents;
}

std::vector<BarApp> SampleBarContentSource::runningApps(BarContentBuilder& b,
                                                        const BarCyclePlan::DisplayPlan&, const BarItems&,
                                                        const WindowSnapshot&) {
    std::vector<BarApp> apps;
    // Made-up processes: negative IDs name no process of the desktop.
    int pid = -1;
    for (const auto& e : currentEntries().running) {
        BarApp app;
        // Counts down from -1, so three running apps get -1, -2 and -3 and each bar item has an ID
        // of its own. The same app gets the same ID on the next call.
        app.pid = pid--;
        app.bundleID = e.bundleID;
        app.name = e.name;
        app.icon = b.bundleIcon(e.bundleID, e.path, b.renderedIconSize());
        apps.push_back(std::move(app));
    }
    return apps;
}

std::vector<BarAccessory> SampleBarContentSource::accessories(BarContentBuilder&, const std::string&) {
    return {};
}

bool SampleBarContentSource::watchesTrash(const BarContentBuilder&) const {
    return false;
}

bool SampleBarContentSource::readsBadges(const BarContentBuilder&) const {
    return false;
}
