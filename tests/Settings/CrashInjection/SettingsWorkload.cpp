/*
 * Turns a seed and an index into one random change to the settings, and renders the settings as
 * text that can be compared. Stack::apply reads the current lists first, picks a change that fits
 * them, and makes it through a store or directly on the defaults. Stack::describe walks the same
 * fixed displays and bars that apply draws from, so what apply does there shows up in the text,
 * and digest shrinks that text to one number. Repeating a change takes the same seed, the same
 * index and the same state before it.
 */
#include "SettingsWorkload.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "Platform/Support/PlistJson.h"
#include "Settings/PinnedGroups.h"
#include "Settings/ShortcutRules.h"

namespace SettingsWorkload {

namespace {

const std::vector<std::string>& workloadDisplays() {
    static const std::vector<std::string> uuids{"37D8832A-2D66-02CA-B9F7-8F30A301B230",
                                                "5E1F0B44-7C3A-4E0B-9E55-1D2F33A0C001"};
    return uuids;
}

// Two displays times two desktops give four bars, in the same order on each call. That order
// decides both which bar a draw lands on and how the text of describe is laid out.
std::vector<BarKey> workloadBars() {
    std::vector<BarKey> keys;
    for (const auto& uuid : workloadDisplays())
        for (const char* desktop : {"first", "9A4C1E2B-0000-4000-8000-000000000002"})
            keys.push_back(BarKey{uuid, desktop});
    return keys;
}

const std::vector<std::string>& workloadApps() {
    static const std::vector<std::string> ids{"com.example.mail",  "com.example.notes",  "com.example.maps",
                                              "com.example.music", "com.example.photos", "org.example.term",
                                              "org.example.edit",  "net.example.chat",   "net.example.web"};
    return ids;
}

const std::vector<std::string>& workloadFolderNames() {
    static const std::vector<std::string> names{"Projects", "Papers", "Ablage", "Música", "deep"};
    return names;
}

// Group names a user may type, the awkward ones included: they must come back as cleaned, not lost.
const std::vector<std::string>& workloadGroupNames() {
    static const std::vector<std::string> names{
        "Work", "  Spiele  ",         "日本語のグループ",   "a\tb",
        "",     std::string(60, 'x'), "\"quoted\" \\ name", "👩‍💻 dev"};
    return names;
}

// The list must not be empty, since size() - 1 would wrap round to a huge upper bound; apply
// returns early where a list read from the state may be empty. The result refers into the list, so
// it lasts only as long as the list does.
template <class T> const T& pick(std::mt19937_64& rng, const std::vector<T>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

// Both ends are included: randomInt(rng, 0, 2) answers 0, 1 or 2.
int randomInt(std::mt19937_64& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// These are the ids that group, moveUnit and reorder take in apply, in the order the units have in
// the list.
std::vector<std::string> unitIDsOf(const std::vector<PinnedApp>& list) {
    std::vector<std::string> ids;
    for (const auto& unit : PinnedGroups::units(list))
        ids.push_back(PinnedGroups::unitID(unit));
    return ids;
}

// Units without a group ID are left out, so the result can be empty even when the bar has pins.
std::vector<std::string> groupIDsOf(const std::vector<PinnedApp>& list) {
    std::vector<std::string> ids;
    for (const auto& unit : PinnedGroups::units(list))
        if (unit.groupID) ids.push_back(*unit.groupID);
    return ids;
}

// One draw in three is shared and the rest split over the two displays, so each of the three
// scopes comes up equally often.
FolderScope randomScope(std::mt19937_64& rng) {
    if (randomInt(rng, 0, 2) == 0) return FolderScope::shared();
    return FolderScope::display(pick(rng, workloadDisplays()));
}

ShortcutEntry randomShortcut(std::mt19937_64& rng) {
    switch (randomInt(rng, 0, 2)) {
    case 0:
        return ShortcutEntry::builtin(pick(rng, ShortcutRules::builtinIDs()));
    case 1: {
        // Odd numbers carry an identifier and even ones do not: 3 gives "Shortcut 3" with
        // "UUID-3", 4 gives "Shortcut 4" with none. The small range makes repeated adds of the
        // same shortcut likely.
        const int n = randomInt(rng, 1, 6);
        return ShortcutEntry::appleShortcut("Shortcut " + std::to_string(n),
                                            n % 2 ? std::optional<std::string>("UUID-" + std::to_string(n))
                                                  : std::nullopt);
    }
    default:
        return ShortcutEntry::app("/usr/share/applications/" + pick(rng, workloadApps()) + ".desktop");
    }
}

} // namespace

// For /x/config this is /x/folders, outside the settings folder. The path must not end in a slash,
// because parent_path would then only strip the slash and the folders would land inside the
// settings.
std::filesystem::path foldersRoot(const std::filesystem::path& settingsFolder) {
    return settingsFolder.parent_path() / "folders";
}

std::uint64_t digest(const std::string& text) {
    std::uint64_t h = 1469598103934665603ULL; // FNV-1a
    // The unsigned type keeps bytes from 0x80 up, as in the non-ASCII names, from being
    // sign-extended and changing the upper bits of the hash.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// Members are built in the order the class declares them, not the order written here: the loop
// comes before the provider and the center that use it, and the defaults before the stores. The
// callback given to folders captures this and asks preferences on each call, so a later change of
// the setting is seen, and the stack has to stay at its address.
Stack::Stack(const std::filesystem::path& folder)
    : provider(loop, "com.tavrelin.app", folder), defaults(provider.standard()), center(&loop),
      preferences(defaults), pinned(defaults, center, std::string("com.tavrelin.app")),
      folders(
          defaults, center, [this] { return preferences.showDownloads(); }, fileSystem),
      shortcuts(defaults, center), positions(defaults), folderRoot_(foldersRoot(folder)) {
    // Folders that exist already are no error, so a second stack over the same settings reuses
    // them. Other failures are ignored here as well.
    std::error_code ec;
    for (const auto& name : workloadFolderNames())
        std::filesystem::create_directories(folderRoot_ / name, ec);
}

std::string Stack::describe() const {
    std::ostringstream out;
    for (const auto& key : workloadBars()) {
        out << "bar " << key.text() << '\n';
        const auto list = pinned.entries(key);
        for (const auto& app : list)
            out << "  pin " << app.bundleID << '|' << app.path << '|' << app.group.value_or("-") << '\n';
        // The pin lines carry only the group id, so the names are printed separately; without this
        // a lost rename would show only in the raw domain.
        for (const auto& id : groupIDsOf(list))
            out << "  group " << id << " \"" << pinned.groupName(id) << "\"\n";
    }
    // The loop above visits only the four known bars. The count also changes when a list is stored
    // under some other key.
    out << "bars with lists " << pinned.byBar().size() << '\n';
    std::vector<FolderScope> scopes{FolderScope::shared()};
    for (const auto& uuid : workloadDisplays())
        scopes.push_back(FolderScope::display(uuid));
    for (const auto& scope : scopes) {
        // A display without a list of its own prints the shared folders. The mark tells this apart
        // from an own list that happens to hold the same folders.
        out << "folders " << scope.displayUUID.value_or("shared")
            << (scope.displayUUID && !folders.ownList(*scope.displayUUID) ? " (shared)" : "") << '\n';
        for (const auto& folder : folders.list(scope))
            out << "  " << folder.path << (folder.bookmark ? " +bookmark" : "") << '\n';
    }
    for (const auto& entry : shortcuts.entries())
        out << "shortcut " << entry.key() << '\n';
    for (const auto& uuid : workloadDisplays()) {
        const auto snap = positions.snap(uuid);
        out << "snap " << uuid << ' ' << (snap ? snap->storageText() : "none") << '\n';
    }
    const auto effective = preferences.effective();
    out << "hiding " << rawValue(effective.hidingMode) << " glass " << effective.glassEffect << " fade "
        << effective.fadeUntilHovered << " recent " << effective.showRecentApps << " minimized "
        << effective.showMinimizedWindows << " toggle "
        << (effective.toggleBarsShortcut ? effective.toggleBarsShortcut->encoded() : "none") << '\n';
    out << "icon " << preferences.iconSize() << " recentCount " << preferences.recentAppCount()
        << " downloads " << preferences.showDownloads() << " perDisplay " << preferences.foldersPerDisplay()
        << " trash " << preferences.showTrash() << '\n';
    // Catches differences that the stores read over, such as a stored value they ignore or replace
    // by a default.
    out << "raw " << Platform::PlistJson::encodeDomain(defaults->dictionaryRepresentation()) << '\n';
    return out.str();
}

std::string Stack::apply(std::uint64_t seed, std::uint64_t index) {
    // Each operation gets a fresh generator, so operation 500 can be repeated without drawing for
    // the 499 before it. Multiplying the seed keeps nearby runs apart: with a plain sum, seed 1 at
    // index 2 would equal seed 2 at index 1.
    std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ULL + index);
    // Must be a copy: workloadBars returns a temporary vector, and a reference from pick would
    // dangle after this statement.
    const BarKey bar = pick(rng, workloadBars());
    // A copy taken before the change. The cases below keep references into it and still read them
    // for the answer after the store has changed.
    const auto list = pinned.entries(bar);
    const auto units = unitIDsOf(list);
    const auto groups = groupIDsOf(list);
    const std::string where = " on " + bar.text();
    // There are 18 outcomes. Pinning and grouping own two each, so each comes up in 2 of 18 draws,
    // and default stands for 17 alone. A case that finds nothing to work on returns without
    // changing anything, which still counts as an operation.
    switch (randomInt(rng, 0, 17)) {
    case 0:
    case 1: {
        const auto& app = pick(rng, workloadApps());
        // The position can lie past the end of a short list, and the app may already be pinned on
        // this bar.
        pinned.pin(app, "/opt/apps/" + app, bar, randomInt(rng, 0, 6));
        return "pin " + app + where;
    }
    case 2: {
        if (list.empty()) return "nothing to unpin";
        const auto& app = pick(rng, list);
        pinned.unpin(app.bundleID, bar);
        return "unpin " + app.bundleID + where;
    }
    case 3:
    case 4: {
        if (units.size() < 2) return "nothing to group";
        const auto& dragged = pick(rng, units);
        // Drawn independently of dragged, so a unit can also be dropped onto itself.
        const auto& onto = pick(rng, units);
        pinned.group(dragged, onto, bar);
        return "group " + dragged + " onto " + onto + where;
    }
    case 5: {
        if (groups.empty()) return "no group to rename";
        const auto& id = pick(rng, groups);
        // One rename in six passes no name at all, which is a different input from the empty name
        // in the pool.
        pinned.renameGroup(id, randomInt(rng, 0, 5) ? std::optional(pick(rng, workloadGroupNames()))
                                                    : std::nullopt);
        return "rename " + id;
    }
    case 6: {
        if (units.empty()) return "nothing to move";
        const auto& unit = pick(rng, units);
        pinned.moveUnit(unit, randomInt(rng, -3, 3), bar);
        return "move " + unit + where;
    }
    case 7: {
        // Shuffling a copy hands reorder exactly the ids the bar has now, none missing and none
        // twice.
        auto order = units;
        std::shuffle(order.begin(), order.end(), rng);
        pinned.reorder(order, bar);
        return "reorder" + where;
    }
    case 8: {
        if (groups.empty()) return "no group to ungroup";
        const auto& id = pick(rng, groups);
        pinned.ungroup(id, bar);
        return "ungroup " + id;
    }
    case 9: {
        std::vector<std::string> grouped;
        for (const auto& app : list)
            if (app.group) grouped.push_back(app.bundleID);
        if (grouped.empty()) return "nothing to take out";
        const auto& app = pick(rng, grouped);
        // The upper bound is included, so with three units the target runs from 0 to 3, where 3 is
        // the place after the last one. The units passed along are the order as it was before the
        // change.
        pinned.takeOut(app, randomInt(rng, 0, static_cast<int>(units.size())), units, bar);
        return "take out " + app + where;
    }
    case 10: {
        const auto scope = randomScope(rng);
        const auto path = (folderRoot_ / pick(rng, workloadFolderNames())).string();
        folders.add(path, scope);
        return "add folder " + path;
    }
    case 11: {
        const auto scope = randomScope(rng);
        const auto current = folders.list(scope);
        if (current.empty()) return "no folder to remove";
        const auto& folder = pick(rng, current);
        if (randomInt(rng, 0, 1))
            folders.remove(folder.path, scope);
        else
            folders.move(folder.path, randomInt(rng, -2, 2), scope);
        return "remove or move folder " + folder.path;
    }
    case 12: {
        const auto entry = randomShortcut(rng);
        shortcuts.add(entry);
        return "add shortcut " + entry.key();
    }
    case 13: {
        const auto current = shortcuts.entries();
        if (current.empty()) return "no shortcut";
        const auto key = pick(rng, current).key();
        if (randomInt(rng, 0, 1))
            shortcuts.remove(key);
        else
            shortcuts.move(key, randomInt(rng, -2, 2));
        return "remove or move shortcut " + key;
    }
    case 14: {
        const auto& uuid = pick(rng, workloadDisplays());
        if (randomInt(rng, 0, 4) == 0) {
            positions.removePosition(uuid);
            return "forget snap of " + uuid;
        }
        // pick takes only vectors, hence the copy. Both calls of all() must answer the same
        // container for the iterators to belong together.
        const auto all = std::vector<SnapPosition>(SnapPosition::all().begin(), SnapPosition::all().end());
        const auto snap = pick(rng, all);
        positions.setSnap(snap, uuid);
        return "snap " + uuid + " " + snap.storageText();
    }
    case 15: {
        static const std::vector<int> sizes{32, 36, 40, 48, 56, 64};
        // Written past Preferences, straight into the defaults, so describe also shows how
        // Preferences reads a raw value. The casts fix the stored kinds: a floating-point size and
        // an integer count.
        defaults->set(Preferences::Keys::iconSize, static_cast<double>(pick(rng, sizes)));
        defaults->set(Preferences::Keys::recentAppCount, static_cast<std::int64_t>(randomInt(rng, 3, 15)));
        return "icon size and recent count";
    }
    case 16: {
        static const std::vector<const char*> flags{
            Preferences::Keys::glassEffect,       Preferences::Keys::fadeUntilHovered,
            Preferences::Keys::showRecentApps,    Preferences::Keys::showDownloads,
            Preferences::Keys::foldersPerDisplay, Preferences::Keys::showTrash};
        const char* flag = pick(rng, flags);
        // The comparison makes the argument a bool; the bare draw would be passed as an int.
        defaults->set(flag, randomInt(rng, 0, 1) == 1);
        // The bounds are fixed, so allHidingModes needs at least three entries.
        const auto mode = allHidingModes[randomInt(rng, 0, 2)];
        defaults->set(Preferences::Keys::hidingMode, std::string(rawValue(mode)));
        return std::string("flag ") + flag;
    }
    default: {
        if (randomInt(rng, 0, 3) == 0) {
            preferences.setToggleBarsShortcut(std::nullopt);
            return "clear toggle shortcut";
        }
        // Braces evaluate from left to right, so the key is drawn before the modifiers and the
        // same seed gives the same combination. The cast is needed because braces reject a
        // narrowing conversion.
        const KeyCombo combo{static_cast<std::uint32_t>(randomInt(rng, 0, 50)),
                             randomInt(rng, 0, 1) ? KeyCombo::command | KeyCombo::option : KeyCombo::control};
        preferences.setToggleBarsShortcut(combo);
        return "toggle shortcut " + combo.encoded();
    }
    }
}

} // namespace SettingsWorkload
