/*
 * Keeps the launched apps in memory and in the defaults, and filters them into what a recents
 * stack shows. The constructor loads the stored list. After `startObserving`, a workspace launch
 * reaches `launched`, which tells the watcher, puts the app first in the list, saves it and calls
 * `onChange`. A termination changes no entry and only calls `onChange`, because `visible` asks
 * afresh which apps run.
 */
#include "Engine/Rules/RecentAppsStore.h"

#include <QUrl>
#include <cmath>

#include "Engine/Rules/RecentAppsRules.h"
#include "Engine/Rules/RunningAppTracker.h"

using Platform::PlistValue;

namespace {

/// The URL text of an app bundle's folder.
std::string urlOf(const std::string& path) {
    // The full encoding writes a space as %20, so the stored text passes the strict parse in
    // `isURL` when `load` reads it back.
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
}

bool isURL(const std::string& text) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    // The scheme is required because a bare path such as "/Applications/Mail.app" also parses as a
    // valid, relative URL.
    return !text.empty() && url.isValid() && !url.scheme().isEmpty();
}

} // namespace

RecentAppsStore::RecentAppsStore(std::shared_ptr<Platform::Defaults> defaults,
                                 std::optional<std::string> ownBundleID, Platform::Workspace& workspace,
                                 const Platform::FileSystem& fileSystem, Platform::Clock& clock,
                                 std::shared_ptr<RunningAppTracker> watcher, RunningIDs runningBundleIDs,
                                 BundleExists bundleExists)
    : defaults_(std::move(defaults)), ownBundleID_(std::move(ownBundleID)), workspace_(workspace),
      clock_(clock), watcher_(std::move(watcher)), runningBundleIDs_(std::move(runningBundleIDs)),
      bundleExists_(std::move(bundleExists)) {
    // The raw watcher pointer stays good because `watcher_` shares ownership for as long as this
    // store lives. The workspace is held by reference and must outlive the store.
    if (!runningBundleIDs_) {
        if (watcher_)
            runningBundleIDs_ = [w = watcher_.get()] { return w->runningBundleIDs(); };
        else
            runningBundleIDs_ = [&ws = workspace_] { return systemRunningBundleIDs(ws); };
    }
    if (!bundleExists_) {
        // The file system is captured by reference, so it must outlive the store too. An entry
        // whose URL is no local file counts as gone.
        bundleExists_ = [&fs = fileSystem](const std::string& url) {
            const QUrl u(QString::fromStdString(url));
            return u.isLocalFile() && fs.fileExists(u.toLocalFile().toStdString());
        };
    }
    // Read through the member, since the constructor's parameter was moved from and is null by
    // now.
    entries_ = load(*defaults_);
}

RecentAppsStore::~RecentAppsStore() {
    stopObserving();
}

std::vector<RecentAppEntry> RecentAppsStore::load(const Platform::Defaults& defaults) {
    std::vector<RecentAppEntry> list;
    // Held in a local because `array` and the field pointers below point into it.
    const PlistValue stored = defaults.object(key);
    const PlistValue::Array* array = stored.asArray();
    if (!array) return list;
    // Each record stands alone: one of another kind is skipped, never the whole list.
    for (const auto& element : *array) {
        const auto* record = element.asDictionary();
        if (!record) continue;
        auto field = [&](const char* name) -> const PlistValue* {
            auto it = record->find(name);
            return it == record->end() ? nullptr : &it->second;
        };
        const PlistValue* bundleID = field("bundleID");
        const PlistValue* url = field("url");
        const PlistValue* date = field("date");
        if (!bundleID || !bundleID->asString() || bundleID->asString()->empty()) continue;
        if (!url || !url->asString() || !isURL(*url->asString())) continue;
        // A NaN or infinite date is refused like a missing one.
        if (!date || !date->asDate() || !std::isfinite(date->asDate()->secondsSince1970)) continue;
        list.push_back({*bundleID->asString(), *url->asString(), date->asDate()->secondsSince1970});
        // Only accepted records count towards the cap: with 2 damaged records among 32, the other
        // 30 are all kept.
        if (list.size() == static_cast<size_t>(cap)) break;
    }
    return list;
}

std::set<std::string> RecentAppsStore::systemRunningBundleIDs(const Platform::Workspace& workspace) {
    std::set<std::string> ids;
    for (const auto& app : workspace.runningApplications())
        if (!app.isTerminated && app.bundleID) ids.insert(*app.bundleID);
    return ids;
}

PlistValue RecentAppsStore::encode(const std::vector<RecentAppEntry>& entries) {
    PlistValue::Array array;
    // The names and value kinds must stay those `load` checks for; a date stored as a plain number
    // would be skipped there.
    for (const auto& e : entries)
        array.emplace_back(PlistValue::Dictionary{
            {"bundleID", e.bundleID}, {"url", e.url}, {"date", PlistValue::Date{e.date}}});
    return PlistValue(std::move(array));
}

void RecentAppsStore::save() {
    defaults_->set(key, encode(entries_));
}

void RecentAppsStore::clear() {
    entries_.clear();
    defaults_->remove(key);
    changed();
}

std::vector<RecentAppEntry> RecentAppsStore::visible(int limit, const std::set<std::string>& excluding) {
    std::vector<RecentAppEntry> result;
    // Every bar asks on every update cycle: with nothing to show, do not list the running apps.
    if (entries_.empty() || limit <= 0) return result;
    // Asked once per call, so all entries are judged against the same set of running apps.
    const std::set<std::string> running = runningBundleIDs_();
    // Older or damaged lists can hold an app twice; it is shown once, where it is newest.
    std::set<std::string> returned;
    for (const auto& entry : entries_) {
        if (static_cast<int64_t>(result.size()) >= limit) break;
        // The bundle test comes last, so the disk is asked only about entries that pass the rest.
        // Without an own bundle ID that comparison is never true. Skipped entries use up no place:
        // with a limit of 2 and the newest app running, the second and third can be shown.
        if (running.count(entry.bundleID) || excluding.count(entry.bundleID) ||
            returned.count(entry.bundleID) || entry.bundleID == ownBundleID_ || !bundleExists_(entry.url))
            continue;
        // Marked only once shown, so when an app's newest entry has lost its bundle, an older
        // entry with another path can still appear.
        returned.insert(entry.bundleID);
        result.push_back(entry);
    }
    return result;
}

void RecentAppsStore::startObserving() {
    // Held tokens mean observing is already on; a second call would register both observers twice.
    if (!tokens_.empty()) return;
    if (watcher_) {
        // Set before `start`, so a close reported while the watcher starts is not missed.
        watcher_->onAppClosed = [this](const std::string&) { changed(); };
        watcher_->start();
    }
    auto& center = workspace_.notificationCenter();
    // The tokens are this store's own: destroying the store removes both observers.
    tokens_.push_back(center.observe(Platform::Workspace::appLaunched, nullptr,
                                     [this](const Platform::RunningApp& app) { launched(app); }));
    tokens_.push_back(center.observe(Platform::Workspace::didTerminateApplication, nullptr,
                                     [this](const Platform::Notification&) { changed(); }));
}

void RecentAppsStore::stopObserving() {
    tokens_.clear();
    if (watcher_) {
        watcher_->stop();
        // The callback captures this store, while the shared watcher may live on after it.
        watcher_->onAppClosed = nullptr;
    }
}

void RecentAppsStore::launched(const Platform::RunningApp& app) {
    const bool regular = app.activationPolicy == Platform::ActivationPolicy::regular;
    // The watcher hears of the launch before the filters below, so also of apps that never enter
    // the list, and before `onChange` can lead to a call of `visible`.
    if (watcher_) watcher_->launched(WatchedProcessInfo{app.pid, app.bundleID, regular});
    if (!regular || !app.bundleID || app.bundleID->empty() || app.bundleID == ownBundleID_ ||
        !app.bundlePath || app.bundlePath->empty())
        return;
    const RecentAppEntry entry{*app.bundleID, urlOf(*app.bundlePath), app.launchDate.value_or(clock_.now())};
    // Launching a listed app again moves it to the front, as its older entries are removed first.
    entries_ = RecentAppsRules::recorded(entries_, entry, cap);
    // Saved before the listener runs, so it finds the stored list and the one in memory alike.
    save();
    changed();
}

void RecentAppsStore::changed() {
    if (onChange) onChange();
}
