#pragma once
#include <memory>

class BarPositionStore;
class ClickRecordStore;
class FolderListStore;
class OpenAppsOrderStore;
class PinnedAppsStore;
class Preferences;
class RecentAppsStore;
class ShortcutsListStore;

/// The stores the bars read and write, owned by whoever makes the bars. The list stores may be
/// shared with the Settings window; the bars make their own over the pinned store's defaults when
/// none is given.
struct BarStores {
    BarPositionStore& positions;
    Preferences& preferences;
    ClickRecordStore& clickRecords;
    RecentAppsStore& recents;
    PinnedAppsStore& pinned;
    std::shared_ptr<OpenAppsOrderStore> openOrder = nullptr;
    std::shared_ptr<FolderListStore> folders = nullptr;
    std::shared_ptr<ShortcutsListStore> shortcuts = nullptr;
};
