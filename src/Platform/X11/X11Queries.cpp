// How the X11 model answers the screens and the window server.
#include <algorithm>
#include <unordered_set>

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Facilities.h"

namespace Platform::X11 {

namespace {
// Moves a rectangle from root coordinates to ones relative to the origin's corner; the size stays.
// With the origin at x 1920, a window at x 2000 comes out at x 80.
Rect x11Shifted(const Rect& r, const Rect& origin) {
    return Rect{r.x - origin.x, r.y - origin.y, r.width, r.height};
}
} // namespace

// The first monitor is the reference for all coordinates given out: its corner is subtracted from
// every rectangle, and its height serves for flipping. With no monitors the rectangle is empty. It
// takes no lock itself, so callers hold the mutex already.
Rect X11Desktop::origin() const {
    return root_->model().monitors.empty() ? Rect{} : root_->model().monitors.front().bounds;
}

bool X11Desktop::isMinimized(const X11Client& c) const {
    return c.traits.minimized;
}

int64_t X11Desktop::layerOf(const X11Client& c) const {
    return c.traits.layer;
}

// The two revisions are summed into one number that stands for both the root's state and the
// clients'. The result is a reference into the listing, so callers go through it while they still
// hold the lock.
const std::vector<X11Listing::ListedWindow>& X11Desktop::listed(uint32_t options) const {
    return listing_.listed(options, root_->model().stacking, clients_->all(), root_->model().currentDesktop,
                           root_->revision() + clients_->revision());
}

int32_t X11Desktop::ownerOf(const X11Client& c) const {
    // A window's owner is its app, whichever of the app's processes made it.
    if (const int32_t key = processApps_.appKeyOf(c.pid)) return key;
    // A process that belongs to no app stands for itself. A negative pid becomes 0, which the
    // callers take as no owner.
    return std::max(c.pid, 0);
}

// The monitor holding the rectangle's centre wins at once; otherwise the one with the largest
// overlap does, the earlier on a tie. The answer is 0 when there are no monitors, so it is not
// proof that an index exists.
size_t X11Desktop::monitorOf(const Rect& r) const {
    const Point centre{r.midX(), r.midY()};
    size_t best = 0;
    // Starts below zero so that even an overlap of no area can be chosen.
    double bestArea = -1;
    for (size_t i = 0; i < root_->model().monitors.size(); ++i) {
        const Rect& b = root_->model().monitors[i].bounds;
        if (b.contains(centre)) return i;
        const Rect overlap = b.intersected(r);
        const double area = overlap.width * overlap.height;
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

int64_t X11Desktop::spaceID(size_t monitorIndex, int64_t desktop) const {
    // An index past the end is accepted and counts as monitor id 0.
    const uint32_t id =
        monitorIndex < root_->model().monitors.size() ? root_->model().monitors[monitorIndex].id : 0;
    // The monitor's id sits above the low 16 bits and the desktop, counted from 1, within them: id
    // 3 with desktop 1 gives 196608 + 2 = 196610. Counting from 1 keeps desktop 0 of monitor id 0
    // from giving 0. Ids stay distinct while desktop + 1 fits in 16 bits.
    return (static_cast<int64_t>(id) << 16) | (desktop + 1);
}

std::vector<ScreenInfo> X11Desktop::ScreensView::screens() const {
    std::lock_guard lock(desk_.mutex_);
    std::vector<ScreenInfo> out;
    if (desk_.root_->model().monitors.empty()) return out;
    const Rect o = desk_.origin();
    const auto& frames = desk_.root_->model().visibleFrames;
    for (size_t i = 0; i < desk_.root_->model().monitors.size(); ++i) {
        const X11Monitor& m = desk_.root_->model().monitors[i];
        ScreenInfo s;
        s.displayID = m.id;
        s.name = m.name;
        const Rect down = x11Shifted(m.bounds, o);
        // Every screen is flipped with the first monitor's height, not its own, so that all frames
        // share one coordinate space.
        s.frame = Screens::flipped(down, o.height);
        // Visible frames are matched to monitors by index; a monitor without one counts as wholly
        // visible.
        const Rect visible = i < frames.size() ? frames[i] : m.bounds;
        s.visibleFrame = Screens::flipped(x11Shifted(visible, o), o.height);
        s.scale = 1.0;
        out.push_back(s);
    }
    return out;
}

// Builds the full dictionary of one window. What is not known is left out rather than stored as
// empty, so readers must expect the owner, owner name and title keys to be missing.
PlistValue X11Desktop::entryOf(const X11Client& c, bool onScreen, const Rect& o) const {
    PlistValue::Dictionary e;
    e[WindowKey::number] = static_cast<int64_t>(c.id);
    if (const int32_t owner = ownerOf(c)) e[WindowKey::ownerPID] = static_cast<int64_t>(owner);
    // The window's class is used only when no app is found. An app that is found but has no name
    // leaves the key out.
    if (const X11App* app = processApps_.findApp(c.pid)) {
        const std::string name = X11ProcessApps::appName(*app);
        if (!name.empty()) e[WindowKey::ownerName] = name;
    } else if (!c.wmClass.empty()) {
        e[WindowKey::ownerName] = c.wmClass;
    }
    if (c.title) e[WindowKey::name] = *c.title;
    e[WindowKey::bounds] = WindowServer::boundsValue(x11Shifted(c.frame(), o));
    e[WindowKey::layer] = layerOf(c);
    e[WindowKey::alpha] = 1.0;
    e[WindowKey::isOnScreen] = onScreen;
    return e;
}

PlistValue X11Desktop::WindowServerView::windowList(uint32_t options) const {
    std::lock_guard lock(desk_.mutex_);
    // Without a compliant window manager the answer is a default value, not an empty array.
    if (!desk_.root_->model().wmCompliant) return {};
    const Rect o = desk_.origin();
    PlistValue::Array list;
    for (const auto& w : desk_.listed(options))
        list.emplace_back(desk_.entryOf(*w.client, w.onScreen, o));
    return list;
}

std::optional<WindowListUpdate>
X11Desktop::WindowServerView::windowListUpdate(uint32_t options,
                                               const std::function<bool(const WindowStamp&)>& known) const {
    // The lock is held through the whole walk, calls to known included, so known must not wait for
    // a thread that needs this lock.
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.root_->model().wmCompliant) return std::nullopt;
    const Rect o = desk_.origin();
    WindowListUpdate update;
    const auto& listed = desk_.listed(options);
    update.windows.reserve(listed.size());
    for (const auto& w : listed) {
        const WindowStamp stamp{w.id, desk_.listing_.entryRevision(w.revision)};
        // The size before the push is this window's own index, so the entry must be added before
        // the stamp. If only the third of three windows is unknown, entries holds one pair, with
        // index 2.
        if (!known(stamp))
            update.entries.emplace_back(update.windows.size(), desk_.entryOf(*w.client, w.onScreen, o));
        update.windows.push_back(stamp);
    }
    return update;
}

// The idle tick's query: the fields of the signature straight from the model, without the names,
// titles and dictionaries of whole entries.
std::optional<std::vector<WindowSignatureEntry>>
X11Desktop::WindowServerView::windowSignatures(uint32_t options) const {
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.root_->model().wmCompliant) return std::nullopt;
    const Rect o = desk_.origin();
    std::vector<WindowSignatureEntry> out;
    const auto& listed = desk_.listed(options);
    out.reserve(listed.size());
    // Windows of one process tend to come together: its owner is looked up once for a run of them.
    int32_t lastPID = 0, lastOwner = 0;
    // A window without a process can have pid 0, the same as the starting lastPID, so a flag tells
    // whether a lookup was made.
    bool looked = false;
    for (const auto& w : listed) {
        const X11Client* c = w.client;
        WindowSignatureEntry s;
        s.number = static_cast<int64_t>(c->id);
        // Only a change of pid causes a lookup: pids 7, 7, 9, 7 take three.
        if (!looked || c->pid != lastPID) {
            lastPID = c->pid;
            lastOwner = desk_.ownerOf(*c);
            looked = true;
        }
        if (lastOwner) s.ownerPID = static_cast<int64_t>(lastOwner);
        s.layer = desk_.layerOf(*c);
        // Shifted exactly as in entryOf, so signature and full entry agree on the bounds.
        s.bounds = x11Shifted(c->frame(), o);
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<uint32_t> X11Desktop::WindowServerView::activeDisplays() const {
    std::lock_guard lock(desk_.mutex_);
    std::vector<uint32_t> ids;
    for (const auto& m : desk_.root_->model().monitors)
        ids.push_back(m.id);
    return ids;
}

// Relative to the first monitor, which therefore starts at 0, 0. Unlike the frames of screens(),
// these are not flipped. An unknown id gives an empty rectangle.
Rect X11Desktop::WindowServerView::displayBounds(uint32_t displayID) const {
    std::lock_guard lock(desk_.mutex_);
    for (const auto& m : desk_.root_->model().monitors)
        if (m.id == displayID) return x11Shifted(m.bounds, desk_.origin());
    return Rect{};
}

uint32_t X11Desktop::WindowServerView::mainDisplay() const {
    std::lock_guard lock(desk_.mutex_);
    return desk_.root_->model().monitors.empty() ? 0 : desk_.root_->model().monitors.front().id;
}

std::optional<std::string> X11Desktop::WindowServerView::displayUUID(uint32_t displayID) const {
    std::lock_guard lock(desk_.mutex_);
    for (const auto& m : desk_.root_->model().monitors)
        if (m.id == displayID) return m.uuid;
    return std::nullopt;
}

PlistValue X11Desktop::WindowServerView::managedDisplaySpaces() const {
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.root_->model().wmCompliant) return {};
    PlistValue::Array list;
    const auto& s = desk_.root_->model();
    // The desktops are shared by every monitor: each display lists them all, and all switch together.
    auto space = [&](size_t monitor, int64_t desktop) {
        // The ids differ from monitor to monitor, but the uuid depends on the desktop alone:
        // desktop 1 is "desktop-1" on each display.
        return PlistValue::Dictionary{
            {SpacesKey::managedSpaceID, desk_.spaceID(monitor, desktop)},
            {SpacesKey::id64, desk_.spaceID(monitor, desktop)},
            {SpacesKey::type, SpaceType::desktop},
            // By index, so renaming a desktop orphans nothing.
            {SpacesKey::uuid, desktop == 0 ? std::string() : "desktop-" + std::to_string(desktop)}};
    };
    for (size_t i = 0; i < s.monitors.size(); ++i) {
        PlistValue::Array spaces;
        for (int64_t d = 0; d < s.desktopCount; ++d)
            spaces.emplace_back(space(i, d));
        PlistValue::Dictionary entry;
        // The same uuid that displayUUID answers, so the two can be matched.
        entry.emplace(SpacesKey::displayIdentifier, s.monitors[i].uuid);
        entry.emplace(SpacesKey::spaces, std::move(spaces));
        entry.emplace(SpacesKey::currentSpace,
                      space(i, std::clamp<int64_t>(s.currentDesktop, 0, s.desktopCount - 1)));
        list.emplace_back(std::move(entry));
    }
    return list;
}

PlistValue X11Desktop::WindowServerView::spacesForWindows(const std::vector<uint32_t>& windowIDs,
                                                          int mask) const {
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.root_->model().wmCompliant) return {};
    PlistValue::Array ids;
    // The mask is compared with 0 and nothing else; every other value gives the same answer.
    if (mask == 0) return ids;
    std::vector<int64_t> found;
    for (uint32_t wid : windowIDs) {
        auto it = desk_.clients_->all().find(wid);
        // Ids of windows no longer known are skipped, so the result cannot be paired with
        // windowIDs by position.
        if (it == desk_.clients_->all().end()) continue;
        const X11Client& c = it->second;
        const size_t monitor = desk_.monitorOf(c.frame());
        // A negative desktop means all of them, so the window is in each Space of its own monitor:
        // with monitor id 3 and two desktops, 196609 and 196610.
        if (c.desktop < 0) {
            for (int64_t d = 0; d < desk_.root_->model().desktopCount; ++d)
                found.push_back(desk_.spaceID(monitor, d));
        } else {
            found.push_back(desk_.spaceID(monitor, c.desktop));
        }
    }
    // Each Space once, in the order first named.
    std::unordered_set<int64_t> named;
    named.reserve(found.size());
    for (int64_t id : found)
        if (named.insert(id).second) ids.emplace_back(id);
    return ids;
}

} // namespace Platform::X11
