#pragma once
// The tests' view of the coordinator state that none of its parts offers.
#include <cstddef>
#include <map>
#include <string>

#include "UI/Bar/Actions/FolderLists.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Coordinator/LiveBarCycle.h"
#include "UI/Bar/Hiding/BarHiding.h"

struct BarControllerProbe {
    /// The cycle of the user's bars.
    static LiveBarCycle& liveCycle(const BarController& c) { return dynamic_cast<LiveBarCycle&>(c.cycle()); }
    /// The user's bars' memory of hidden apps.
    static const HiddenAppsMemory& hiddenMemory(const BarController& c) {
        return liveCycle(c).hiddenMemory();
    }
    // The hiding part's pointer watcher, its deadline and its shortcut.
    static PointerWatcher* watcher(const BarController& c) { return c.hiding().watcher_.get(); }
    static bool deadlineArmed(const BarController& c) { return c.hiding().deadlineTimer_.isActive(); }
    static bool allBarsHidden(const BarController& c) { return c.hiding().barsHidden(); }
    static GlobalHotKey& hotKey(BarController& c) { return *c.hiding().hotKey_; }
    /// As when a cycle further up the stack is running.
    static void setApplying(BarController& c, bool applying) { c.isApplying = applying; }
    /// The folder lists' reads as cached, by folder.
    static std::map<std::string, FolderLists::FolderRead>& folderReads(BarController& c) {
        return c.folders().folderReads_;
    }
    static std::size_t folderWatchCount(const BarController& c) { return c.folders().folderWatchers_.size(); }
    /// As right after start-up, before the user's shortcuts were listed.
    static void forgetShortcutChoices(BarController& c) { c.folders().appleShortcutChoices_.reset(); }
};
