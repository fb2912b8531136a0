// The X11 desktop's managed windows: their properties, places and the counts of apps' windows.
#include "Platform/X11/X11Clients.h"

#include <algorithm>
#include <array>
#include <xcb/res.h>

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Properties.h"
#include "Platform/X11/X11TextProperty.h"

namespace Platform::X11 {

namespace {
// An atom the server did not give is 0 (`XCB_ATOM_NONE`). It must match nothing, even if a
// window's own list holds a 0.
bool clientHasAtom(const std::vector<uint32_t>& list, uint32_t atom) {
    return atom != 0 && std::find(list.begin(), list.end(), atom) != list.end();
}
} // namespace

// `x` is kept by reference and has to outlive this object.
X11Clients::X11Clients(Connection& x, const std::string& display, int32_t ownPID)
    : x_(x), textDecoder_(std::make_unique<XlibTextDecoder>(display)), ownPID_(ownPID) {}

// Defined here because the header only forward-declares `XlibTextDecoder`, and the `unique_ptr`
// needs the whole type to delete it.
X11Clients::~X11Clients() = default;

std::vector<X11Client> X11Clients::read(const std::vector<uint32_t>& ids) {
    Connection& x = x_;
    // The order matters: the replies are handed on by position, so `props[k]` must be the property
    // that field k of `ClientValues` expects.
    const xcb_atom_t props[] = {x.atom(Atom::netWMPid),
                                x.atom(Atom::netWMName),
                                x.atom(Atom::wmName),
                                x.atom(Atom::wmClass),
                                x.atom(Atom::netWMWindowType),
                                x.atom(Atom::netWMState),
                                x.atom(Atom::netWMDesktop),
                                x.atom(Atom::netFrameExtents),
                                x.atom(Atom::gtkApplicationID),
                                x.atom(Atom::kdeDesktopFileName),
                                x.atom(Atom::netWMStrutPartial),
                                x.atom(Atom::netWMStrut)};
    constexpr size_t n = sizeof(props) / sizeof(props[0]);
    // Every request is sent before the first reply is awaited. Fifty windows with twelve
    // properties make 600 requests but cost about one round trip, where asking one by one would
    // cost 600.
    std::vector<std::array<xcb_get_property_cookie_t, n>> cookies(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t k = 0; k < n; ++k)
            cookies[i][k] = x.askProperty(ids[i], props[k], 4096);
    const Properties::TextReading reading{
        x.atom(Atom::utf8String), [this](const Properties::Value& v) { return textDecoder_->utf8(v); }};
    std::vector<X11Client> read;
    std::vector<uint32_t> unowned;
    for (size_t i = 0; i < ids.size(); ++i) {
        std::array<Properties::Value, n> v;
        for (size_t k = 0; k < n; ++k)
            v[k] = Connection::valueOf(x.reply<xcb_get_property_reply_t>(cookies[i][k]).get());
        const Properties::ClientValues values{v[0], v[1], v[2], v[3], v[4],  v[5],
                                              v[6], v[7], v[8], v[9], v[10], v[11]};
        read.push_back(Properties::client(ids[i], values, reading));
        if (read.back().pid == 0) unowned.push_back(ids[i]);
    }
    // No pid property: the server says which client made the window.
    const auto owners = unowned.empty() ? Owners() : serverOwners(unowned);
    // The pid has to be settled before `traitsOf` runs, since a window with pid 0 is never an app
    // window. The owner the server names is used only where the property gave no pid.
    for (X11Client& cl : read) {
        if (const auto owner = owners.find(cl.id); cl.pid == 0 && owner != owners.end())
            cl.pid = owner->second;
        cl.traits = traitsOf(cl);
    }
    return read;
}

// Each window has a request of its own, so a reply belongs to the id at the same index, and a
// window that went away loses only its own answer. Windows without a positive pid are left out of
// the result.
X11Clients::Owners X11Clients::serverOwners(const std::vector<uint32_t>& ids) {
    std::vector<xcb_res_query_client_ids_cookie_t> asked;
    asked.reserve(ids.size());
    for (uint32_t id : ids) {
        xcb_res_client_id_spec_t spec{id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        asked.push_back(xcb_res_query_client_ids(x_.raw(), 1, &spec));
    }
    Owners owners;
    for (size_t i = 0; i < ids.size(); ++i) {
        const auto r = x_.reply<xcb_res_query_client_ids_reply_t>(asked[i]);
        if (!r) continue;
        for (auto it = xcb_res_query_client_ids_ids_iterator(r.get()); it.rem;
             xcb_res_client_id_value_next(&it))
            if (it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID &&
                xcb_res_client_id_value_value_length(it.data) >= 1)
                if (const auto pid = static_cast<int32_t>(*xcb_res_client_id_value_value(it.data)); pid > 0)
                    owners[ids[i]] = pid;
    }
    return owners;
}

std::vector<X11Clients::Place> X11Clients::readPlaces(const std::vector<uint32_t>& ids) {
    std::vector<uint32_t> inHiddenFrame;
    auto read = readPlacesOnce(ids, &inHiddenFrame);
    // Windows whose frames are heard already need no second look. Those not in the model are
    // dropped too: `erase` returns early for an unknown id, so their frame entries would never be
    // removed.
    std::erase_if(inHiddenFrame, [&](uint32_t id) { return framesOf_.count(id) || !clients_.count(id); });
    if (inHiddenFrame.empty()) return read;
    // A manager maps a window inside its frame before the frame, so whether it shows may change with
    // no event of its own. Its frames are heard first, then it is read again, so a map between the two
    // is not lost.
    hearFrames(inHiddenFrame);
    // Only windows that answer again are replaced; one that vanished between the two reads keeps
    // its first place in the result.
    for (const Place& again : readPlacesOnce(inHiddenFrame, nullptr))
        for (Place& p : read)
            if (p.id == again.id) p = again;
    return read;
}

// Asks three things of every window in one batch. A window without geometry or translated
// coordinates is left out, so the result can be shorter than `ids` and must be matched by id, not
// by index.
std::vector<X11Clients::Place> X11Clients::readPlacesOnce(const std::vector<uint32_t>& ids,
                                                          std::vector<uint32_t>* inHiddenFrame) {
    Connection& x = x_;
    xcb_connection_t* c = x.raw();
    std::vector<xcb_get_geometry_cookie_t> g;
    std::vector<xcb_translate_coordinates_cookie_t> t;
    std::vector<xcb_get_window_attributes_cookie_t> a;
    for (uint32_t id : ids) {
        g.push_back(xcb_get_geometry(c, id));
        // The geometry's own x and y are relative to the parent, which is often a frame.
        // Translating the window's corner (0, 0) to the root gives its screen place: a client at
        // (4, 24) in a frame at (100, 50) comes out at (104, 74).
        t.push_back(xcb_translate_coordinates(c, id, x.root(), 0, 0));
        a.push_back(xcb_get_window_attributes(c, id));
    }
    std::vector<Place> read;
    for (size_t i = 0; i < ids.size(); ++i) {
        // All three replies are taken before any test, so that skipping a window leaves none of
        // its replies waiting in the library.
        auto geo = x.reply<xcb_get_geometry_reply_t>(g[i]);
        auto tr = x.reply<xcb_translate_coordinates_reply_t>(t[i]);
        auto at = x.reply<xcb_get_window_attributes_reply_t>(a[i]);
        if (!geo || !tr) continue;
        read.push_back({ids[i],
                        Rect{double(tr->dst_x), double(tr->dst_y), double(geo->width), double(geo->height)},
                        at && at->map_state == XCB_MAP_STATE_VIEWABLE});
        // Unviewable means the window is mapped but something above it is not. A window that is
        // itself unmapped has another state and is not collected.
        if (inHiddenFrame && at && at->map_state == XCB_MAP_STATE_UNVIEWABLE)
            inHiddenFrame->push_back(ids[i]);
    }
    return read;
}

void X11Clients::hearFrames(const std::vector<uint32_t>& ids) {
    // Managers frame a window once or twice; the levels above are theirs too.
    constexpr int maxFrameDepth = 3;
    xcb_connection_t* c = x_.raw();
    // The same events the root's state asks of the frames of panels, so neither takes the other's.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Two parallel lists: `at[i]` is the window whose parent is asked for next, and `owner[i]` is
    // the managed window the climb began from.
    std::vector<uint32_t> at = ids, owner = ids;
    for (uint32_t id : ids)
        framesOf_.try_emplace(id);
    // Each pass goes up one level for all windows together. With W in F1, F1 in F2 and F2 on the
    // root, the first pass records F1, the second F2, and the third meets the root and stops.
    // `framesOf_[W]` is then {F1, F2}, and `inFrame_` leads from each of them back to W.
    for (int depth = 0; depth < maxFrameDepth && !at.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> asked;
        for (uint32_t w : at)
            asked.push_back(xcb_query_tree(c, w));
        std::vector<uint32_t> up, upOwner;
        for (size_t i = 0; i < at.size(); ++i) {
            auto r = x_.reply<xcb_query_tree_reply_t>(asked[i]);
            if (!r || r->parent == XCB_WINDOW_NONE || r->parent == x_.root()) continue;
            // No reply is awaited here. The server handles requests in order, so the events are
            // already selected when `readPlaces` reads the windows again.
            xcb_change_window_attributes(c, r->parent, XCB_CW_EVENT_MASK, &mask);
            framesOf_[owner[i]].push_back(r->parent);
            inFrame_[r->parent].push_back(owner[i]);
            up.push_back(r->parent);
            upOwner.push_back(owner[i]);
        }
        at = std::move(up);
        owner = std::move(upOwner);
    }
}

// Duplicates are not removed: a window comes twice if it was in `ids` beside its frame, or if two
// of its frames were.
void X11Clients::addFramed(std::vector<uint32_t>& ids) const {
    if (inFrame_.empty()) return;
    // The count is taken before the loop because `ids` grows inside it; the windows added are not
    // looked up as frames themselves.
    const size_t told = ids.size();
    for (size_t i = 0; i < told; ++i)
        if (const auto it = inFrame_.find(ids[i]); it != inFrame_.end())
            ids.insert(ids.end(), it->second.begin(), it->second.end());
}

X11Client::Traits X11Clients::traitsOf(const X11Client& c) const {
    const Connection& x = x_;
    X11Client::Traits t;
    t.minimized = clientHasAtom(c.states, x.atom(Atom::netWMStateHidden));
    t.sticky = clientHasAtom(c.states, x.atom(Atom::netWMStateSticky));
    // Needs a known process that is not ours. One type from the list below is then enough to take
    // the trait away, wherever it stands among the window's types.
    t.appWindow = c.pid > 0 && c.pid != ownPID_;
    for (uint32_t type : c.types)
        if (type == x.atom(Atom::netWMWindowTypeDock) || type == x.atom(Atom::netWMWindowTypeDesktop) ||
            type == x.atom(Atom::netWMWindowTypeSplash) ||
            type == x.atom(Atom::netWMWindowTypeNotification) ||
            type == x.atom(Atom::netWMWindowTypeTooltip) || type == x.atom(Atom::netWMWindowTypePopupMenu) ||
            type == x.atom(Atom::netWMWindowTypeDropdownMenu) || type == x.atom(Atom::netWMWindowTypeMenu))
            t.appWindow = false;
    t.inTaskbar = t.appWindow && !clientHasAtom(c.states, x.atom(Atom::netWMStateSkipTaskbar));
    // The first type the layers know decides.
    t.layer = [&] {
        // Order counts here, unlike above. {dock, normal} gives `dockLayer`, while {normal, dock}
        // stops at normal and leaves the choice to the "above" state, yet neither is an app
        // window. Types not named here are passed over, so a later known one can still decide.
        for (uint32_t type : c.types) {
            if (type == x.atom(Atom::netWMWindowTypeDesktop)) return desktopLayer;
            if (type == x.atom(Atom::netWMWindowTypeDock)) return dockLayer;
            if (type == x.atom(Atom::netWMWindowTypeUtility) || type == x.atom(Atom::netWMWindowTypeToolbar))
                return floatingLayer;
            if (type == x.atom(Atom::netWMWindowTypeNormal) || type == x.atom(Atom::netWMWindowTypeDialog))
                break;
        }
        return clientHasAtom(c.states, x.atom(Atom::netWMStateAbove)) ? floatingLayer : normalLayer;
    }();
    return t;
}

// Null for an unknown id. The pointer stays valid until that window is erased, but `put` and
// `place` change what it points to.
const X11Client* X11Clients::find(uint32_t id) const {
    const auto it = clients_.find(id);
    return it == clients_.end() ? nullptr : &it->second;
}

void X11Clients::keep(std::vector<X11Client>&& read, const std::vector<uint32_t>& stacking) {
    // Fresh windows are not in the model yet: only the listing says whether they are still wanted.
    // A few are looked for in it; many, in a sorted copy.
    const size_t fresh = static_cast<size_t>(
        std::count_if(read.begin(), read.end(), [&](const X11Client& cl) { return !clients_.count(cl.id); }));
    // The listing comes in stacking order, so a binary search needs a sorted copy. That copy is
    // worth its cost only when more than eight windows have to be looked up.
    std::vector<uint32_t> sorted;
    if (fresh > 8) {
        sorted = stacking;
        std::sort(sorted.begin(), sorted.end());
    }
    auto listed = [&](uint32_t id) {
        return fresh > 8 ? std::binary_search(sorted.begin(), sorted.end(), id)
                         : std::find(stacking.begin(), stacking.end(), id) != stacking.end();
    };
    for (auto& cl : read) {
        // Only windows still listed are kept; geometry is read on its own.
        if (!clients_.count(cl.id) && !listed(cl.id)) continue;
        // Must come before `put`, which overwrites the state the batch has to remember.
        touch(cl.id);
        if (const auto it = clients_.find(cl.id); it != clients_.end()) {
            // `read` leaves the place unset. Without carrying over the old one, the window would
            // jump to an empty rectangle, and `put` would see a change where no property changed.
            // A new window keeps the defaults until `place` is called.
            cl.clientRect = it->second.clientRect;
            cl.viewable = it->second.viewable;
        }
        put(std::move(cl));
    }
}

// The counts are adjusted by comparing the old entry with the new one, so all of this must happen
// before the slot is overwritten. If a process's only app window goes from pid 100 to 200, the
// count of 100 falls to 0 and is erased, 200 rises to 1, and `ownersChanged_` is set.
void X11Clients::put(X11Client&& c) {
    auto [it, added] = clients_.try_emplace(c.id);
    X11Client& slot = it->second;
    const bool was = !added && slot.traits.appWindow, is = c.traits.appWindow;
    if (was && (!is || slot.pid != c.pid)) {
        // The lookup relies on an invariant: each stored window with `appWindow` set has been
        // counted under its stored pid. Changing either field in the map without going through
        // `put` would break it.
        auto count = appWindows_.find(slot.pid);
        if (--count->second == 0) {
            appWindows_.erase(count);
            ownersChanged_ = true;
        }
    }
    // The increment is the last operand on purpose: it runs only if the window is newly counted
    // for this pid. A result of 1 means it is the process's first.
    if (is && (!was || slot.pid != c.pid) && ++appWindows_[c.pid] == 1) ownersChanged_ = true;
    const bool listedWas = !added && slot.traits.inTaskbar, listedIs = c.traits.inTaskbar;
    if (listedWas && (!listedIs || slot.pid != c.pid)) uncount(taskbarWindows_, slot.pid);
    if (listedIs && (!listedWas || slot.pid != c.pid)) ++taskbarWindows_[c.pid];
    // A window read again with the same values leaves the revision alone. The entry revision
    // cannot upset this test, as any two of them compare equal.
    if (added || slot != c) ++revision_;
    if (c.strut)
        strutClients_.insert(c.id);
    else
        strutClients_.erase(c.id);
    // The entry keeps its revision until the batch's end revises it.
    c.revision = slot.revision;
    slot = std::move(c);
}

// Entries are erased at zero, so a pid in the map has at least one window.
void X11Clients::uncount(Counts& counts, int32_t pid) {
    const auto count = counts.find(pid);
    if (count != counts.end() && --count->second == 0) counts.erase(count);
}

void X11Clients::erase(uint32_t id) {
    const auto it = clients_.find(id);
    if (it == clients_.end()) return;
    // Saved while the window is still in the map; afterwards `touch` would record it as one that
    // had not existed.
    touch(id);
    if (it->second.traits.appWindow) {
        auto count = appWindows_.find(it->second.pid);
        if (--count->second == 0) {
            appWindows_.erase(count);
            ownersChanged_ = true;
        }
    }
    if (it->second.traits.inTaskbar) uncount(taskbarWindows_, it->second.pid);
    strutClients_.erase(id);
    // `framesOf_` and `inFrame_` mirror each other, so both are cleaned. A frame shared with
    // another window keeps its entry until the last window in it goes.
    if (const auto f = framesOf_.find(id); f != framesOf_.end()) {
        for (uint32_t frame : f->second) {
            auto in = inFrame_.find(frame);
            std::erase(in->second, id);
            if (in->second.empty()) inFrame_.erase(in);
        }
        framesOf_.erase(f);
    }
    clients_.erase(it);
    ++revision_;
}

void X11Clients::place(const std::vector<Place>& places) {
    for (const auto& p : places) {
        auto it = clients_.find(p.id);
        if (it == clients_.end()) continue;
        // Compared before writing, so a place that is the same as before neither enters the batch
        // nor bumps the revision.
        if (it->second.clientRect != p.rect || it->second.viewable != p.viewable) {
            touch(p.id);
            ++revision_;
        }
        it->second.clientRect = p.rect;
        it->second.viewable = p.viewable;
    }
}

// Neither touches the batch nor bumps `revision_`, since the window itself is unchanged.
void X11Clients::revise(uint32_t id, uint64_t revision) {
    if (const auto it = clients_.find(id); it != clients_.end()) it->second.revision.value = revision;
}

std::vector<StrutWindow> X11Clients::struts() const {
    std::vector<StrutWindow> keeping;
    // The set is ordered, so the result comes in ascending id order. A window that does not show
    // keeps no room, and the rectangle given is the frame's, decorations included.
    for (uint32_t id : strutClients_) {
        const auto it = clients_.find(id);
        if (it == clients_.end() || !it->second.strut || !it->second.viewable) continue;
        keeping.push_back({id, it->second.frame(), *it->second.strut});
    }
    return keeping;
}

// To be called before a change. Outside a batch it does nothing, and within one only the first
// call for an id stores anything, so later changes cannot replace the starting state.
void X11Clients::touch(uint32_t id) {
    if (!touched_ || touched_->count(id)) return;
    const auto it = clients_.find(id);
    touched_->emplace(id, it == clients_.end() ? std::nullopt : std::optional<X11Client>(it->second));
}

X11Clients::Touched X11Clients::endBatch() {
    // `beginBatch` must have been called, as the optional is read unchecked. Moving from it does
    // not empty it, so the reset is what stops `touch` from recording.
    Touched changed = std::move(*touched_);
    touched_.reset();
    return changed;
}

} // namespace Platform::X11
