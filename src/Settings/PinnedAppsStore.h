#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Model/BarKey.h"
#include "Model/PinnedApp.h"
#include "Platform/Defaults.h"
#include "Platform/NotificationCenter.h"
#include "Settings/PinnedRules.h"

/// The pinned apps of every bar, with group names, kept in the defaults domain. Reads come from a
/// mirror filled at creation; every change of a list goes through `commit`, and every real change is
/// announced with `didChange` and this store as the sender. An absent bar key means there is no bar:
/// reads give nothing, writes do nothing.
class PinnedAppsStore {
  public:
    static constexpr const char* didChange = "com.tavrelin.app.pinnedAppsDidChange";
    static constexpr const char* byBarKey = "pinnedAppsByBar";
    static constexpr const char* groupNamesKey = "pinnedGroupNames";
    static constexpr const char* oldListKey = "pinnedApps";
    static constexpr const char* migratedKey = "pinnedAppsPerBarMigrated";
    /// Bars whose list was emptied by the user; lists of earlier versions are never adopted into them.
    static constexpr const char* emptiedBarsKey = "pinnedAppsEmptiedBars";

    /// `center` is where `didChange` is posted.
    PinnedAppsStore(std::shared_ptr<Platform::Defaults> defaults, Platform::NotificationCenter& center,
                    std::optional<std::string> ownBundleID);

    const std::shared_ptr<Platform::Defaults>& defaults() const { return defaults_; }
    const std::optional<std::string>& ownBundleID() const { return ownBundleID_; }
    const PinnedRules::ListsByBar& byBar() const { return byBar_; }

    std::vector<PinnedApp> entries(const std::optional<BarKey>& key) const;
    bool isPinned(const std::optional<std::string>& bundleID, const std::optional<BarKey>& key) const;

    bool pin(const std::optional<std::string>& bundleID, const std::string& path,
             const std::optional<BarKey>& key, std::optional<int> index = std::nullopt);
    bool unpin(const std::string& bundleID, const std::optional<BarKey>& key);
    /// Groups the single app `dragged` (a unit ID) with the unit `onto`.
    bool group(const std::string& dragged, const std::string& onto, const std::optional<BarKey>& key);
    void moveUnit(const std::string& unitID, int offset, const std::optional<BarKey>& key);
    void reorder(const std::vector<std::string>& unitIDs, const std::optional<BarKey>& key);
    void ungroup(const std::string& groupID, const std::optional<BarKey>& key);
    bool takeOut(const std::string& bundleID, int atVisibleIndex, const std::vector<std::string>& visibleIDs,
                 const std::optional<BarKey>& key);

    /// The group's cleaned name, or "Group".
    std::string groupName(const std::string& groupID) const;
    void renameGroup(const std::string& groupID, const std::optional<std::string>& name);

    /// Copies the single list of earlier versions to every ordinary desktop once desktops are known.
    bool migrateIfNeeded(const std::vector<BarKey>& existing);
    /// Copies lists stored under the older key form of a display's first desktop, once per bar.
    bool adoptOldNumberKeys(const std::vector<DisplayDesktops::OldNumberKey>& pairs);

  private:
    /// The single write step of a bar's list: mirror, stored dictionary, announcement.
    void commit(const std::vector<PinnedApp>& list, const BarKey& key);
    bool commitIfChanged(const std::vector<PinnedApp>& before,
                         const std::optional<std::vector<PinnedApp>>& after, const BarKey& key);
    void post();

    std::shared_ptr<Platform::Defaults> defaults_;
    Platform::NotificationCenter& center_;
    std::optional<std::string> ownBundleID_;
    PinnedRules::ListsByBar byBar_;
    std::set<std::string> emptiedBars_;
};
