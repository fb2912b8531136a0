// The X11 desktop's root: the manager, the stacking, the desktops, the monitors and the room kept.
#include "Platform/X11/X11RootState.h"

#include <QUuid>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <xcb/randr.h>

#include "Platform/Screens.h"
#include "Platform/X11/X11Connection.h"

namespace Platform::X11 {

namespace {

bool rootListsAtom(const std::vector<uint32_t>& list, uint32_t atom) {
    return atom != 0 && std::find(list.begin(), list.end(), atom) != list.end();
}

/// How deep below the root a manager's own panel is looked for: in a frame inside a frame at most.
constexpr int outsideStrutDepth = 3;

/// The root's own size: it follows the screen's changes, where the setup's stays as it was when
/// the connection was made.
Size x11ScreenSize(Connection& x) {
    if (auto g = x.reply<xcb_get_geometry_reply_t>(xcb_get_geometry(x.raw(), x.root())))
        return Size{double(g->width), double(g->height)};
    if (x.screen()) return Size{double(x.screen()->width_in_pixels), double(x.screen()->height_in_pixels)};
    return Size{};
}

/// The windows of the first `levels` levels below the root, each with its parent, not looking inside
/// the windows `known` names (clients, whose own windows keep no room): a manager may put a panel of
/// its own in a frame or two of its own.
std::vector<std::pair<uint32_t, uint32_t>>
x11WindowsNearRoot(Connection& x, const std::unordered_set<uint32_t>& known, int levels) {
    xcb_connection_t* c = x.raw();
    std::vector<std::pair<uint32_t, uint32_t>> windows;
    std::vector<uint32_t> level{x.root()};
    for (int depth = 0; depth < levels && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> asked;
        asked.reserve(level.size());
        for (uint32_t w : level)
            asked.push_back(xcb_query_tree(c, w));
        std::vector<uint32_t> next;
        for (size_t i = 0; i < asked.size(); ++i)
            if (auto r = x.reply<xcb_query_tree_reply_t>(asked[i])) {
                const xcb_window_t* children = xcb_query_tree_children(r.get());
                for (int k = 0; k < xcb_query_tree_children_length(r.get()); ++k) {
                    windows.emplace_back(children[k], level[i]);
                    if (!known.count(children[k])) next.push_back(children[k]);
                }
            }
        level = std::move(next);
    }
    return windows;
}

} // namespace

X11RootState::Properties X11RootState::ask(uint32_t parts) {
    // Only the properties whose change was told are asked for: most changes touch one or two.
    if (parts & rootDesktops) parts |= rootWorkarea; // the work area is the current desktop's
    Connection& x = x_;
    const xcb_window_t root = x.root();
    using Answer = std::optional<std::vector<uint32_t>>;
    const auto ask = [&](uint32_t part, Atom property,
                         uint32_t length) -> std::optional<xcb_get_property_cookie_t> {
        if (!(parts & part)) return std::nullopt;
        return x.askProperty(root, x.atom(property), length);
    };
    // The parts whose every read was answered, and the first request of each.
    uint32_t answered = parts;
    std::optional<uint32_t> firstRequest[5];
    const auto note = [&](uint32_t part, const std::optional<xcb_get_property_cookie_t>& cookie) {
        auto& first = firstRequest[std::countr_zero(part)];
        if (cookie && !first) first = cookie->sequence;
    };
    const auto answer = [&](uint32_t part, const std::optional<xcb_get_property_cookie_t>& cookie) -> Answer {
        if (!cookie) return std::nullopt;
        const auto reply = x.reply<xcb_get_property_reply_t>(*cookie);
        if (!reply) answered &= ~part;
        return Connection::cardinalsOf(reply.get());
    };
    auto checkCookie = ask(rootManager, Atom::netSupportingWMCheck, 1);
    auto supportedCookie = ask(rootManager, Atom::netSupported, 1u << 20);
    auto stackingCookie = ask(rootStacking, Atom::netClientListStacking, 1u << 20);
    auto activeCookie = ask(rootActive, Atom::netActiveWindow, 1);
    auto currentCookie = ask(rootDesktops, Atom::netCurrentDesktop, 1);
    auto countCookie = ask(rootDesktops, Atom::netNumberOfDesktops, 1);
    // Four numbers for each desktop believed in: a longer list is never read.
    auto workareaCookie = ask(rootWorkarea, Atom::netWorkarea, 4 * static_cast<uint32_t>(maxDesktops));
    note(rootManager, checkCookie);
    note(rootStacking, stackingCookie);
    note(rootActive, activeCookie);
    note(rootDesktops, currentCookie);
    note(rootWorkarea, workareaCookie);
    const auto check = answer(rootManager, checkCookie);
    const auto supported = answer(rootManager, supportedCookie);
    Properties r;
    r.parts = parts;
    r.stacking = answer(rootStacking, stackingCookie);
    r.active = answer(rootActive, activeCookie);
    r.current = answer(rootDesktops, currentCookie);
    r.count = answer(rootDesktops, countCookie);
    r.workarea = answer(rootWorkarea, workareaCookie);
    for (int bit = 0; bit < 5; ++bit)
        if ((answered & (1u << bit)) && firstRequest[bit]) r.answeredAt[bit] = firstRequest[bit];
    if ((parts & rootManager) && check && !check->empty()) {
        // Told when the check window goes (its manager ended), before it is read, so no end falls
        // between the two.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x.raw(), check->front(), XCB_CW_EVENT_MASK, &mask);
        // The check window must name itself, or it is a stale one a crashed manager left.
        auto own = x.cardinals(check->front(), x.atom(Atom::netSupportingWMCheck));
        if (own && !own->empty() && own->front() == check->front()) {
            r.checkWindow = check->front();
            r.wmName = x.text(check->front(), x.atom(Atom::netWMName)).value_or("");
            r.compliant = supported && rootListsAtom(*supported, x.atom(Atom::netClientListStacking)) &&
                          rootListsAtom(*supported, x.atom(Atom::netActiveWindow)) &&
                          rootListsAtom(*supported, x.atom(Atom::netWMStateHidden));
        }
    }
    return r;
}

X11RootState::Change X11RootState::apply(Properties&& r, bool started) {
    const uint32_t parts = r.parts;
    Change change;
    const int64_t desktopBefore = model_.currentDesktop;
    const std::string managerBefore = model_.wmName;
    if (parts & rootManager) {
        model_.wmCompliant = r.compliant;
        model_.wmName = r.wmName;
    }
    // The listing the windows were last brought in line with.
    std::vector<uint32_t> was;
    if (parts & rootStacking)
        was = std::exchange(model_.stacking, std::move(r.stacking).value_or(std::vector<uint32_t>{}));
    const std::vector<uint32_t>& ids = model_.stacking;
    if (parts & rootActive) model_.activeWindow = r.active && !r.active->empty() ? r.active->front() : 0;
    if (parts & rootDesktops) {
        model_.currentDesktop = r.current && !r.current->empty() ? r.current->front() : 0;
        model_.desktopCount =
            r.count && !r.count->empty() ? std::clamp<int64_t>(r.count->front(), 1, maxDesktops) : 1;
    }
    if (model_.currentDesktop != desktopBefore || ((parts & rootStacking) && was != ids)) ++revision_;
    if (parts & rootWorkarea) {
        const std::optional<Rect> areaBefore = model_.workarea;
        const auto& area = r.workarea;
        if (area && area->size() >= 4 * static_cast<size_t>(model_.currentDesktop + 1)) {
            const size_t i = static_cast<size_t>(model_.currentDesktop) * 4;
            model_.workarea = Rect{double((*area)[i]), double((*area)[i + 1]), double((*area)[i + 2]),
                                   double((*area)[i + 3])};
        } else {
            model_.workarea.reset();
        }
        // The manager tells of room kept or given back through the work area: the panels of its
        // own that keep it are looked for again.
        if (started && model_.workarea != areaBefore) outsideWanted_ = true;
    }
    if (parts & rootStacking) {
        change.stackingRead = true;
        if (started) {
            if (!listedYet_) was.clear();
            listedYet_ = true;
        }
        change.stackingWas = std::move(was);
    }
    // Switching desktops maps and unmaps frames without telling the clients, and another manager
    // frames them anew: then every window's place and viewability is read again. A change of the
    // count alone moves no window the manager does not tell of (its desktop property changes).
    change.everyWindow = model_.currentDesktop != desktopBefore || model_.wmName != managerBefore;
    return change;
}

X11RootState::Monitors X11RootState::askMonitors() {
    Connection& x = x_;
    xcb_connection_t* c = x.raw();
    std::vector<X11Monitor> monitors;
    auto r = x.reply<xcb_randr_get_monitors_reply_t>(xcb_randr_get_monitors(c, x.root(), 1));
    if (r) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            const xcb_randr_monitor_info_t* m = it.data;
            X11Monitor mon;
            mon.id = m->name;
            mon.name = x.atomName(m->name);
            mon.bounds = Rect{double(m->x), double(m->y), double(m->width), double(m->height)};
            mon.primary = m->primary;
            // The identity a display keeps across restarts: its EDID's maker, model and serial with
            // the connector, or its name where there is no EDID.
            std::string identity = "name:" + mon.name;
            const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(m);
            if (xcb_randr_monitor_info_outputs_length(m) > 0) {
                const xcb_randr_output_t out = outputs[0];
                auto info = x.reply<xcb_randr_get_output_info_reply_t>(
                    xcb_randr_get_output_info(c, out, XCB_CURRENT_TIME));
                std::string connector;
                if (info)
                    connector =
                        std::string(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                                    static_cast<size_t>(xcb_randr_get_output_info_name_length(info.get())));
                auto edid = x.reply<xcb_randr_get_output_property_reply_t>(
                    xcb_randr_get_output_property(c, out, x.atom(Atom::edid), XCB_ATOM_ANY, 0, 64, 0, 0));
                if (edid && xcb_randr_get_output_property_data_length(edid.get()) >= 18) {
                    const uint8_t* d = xcb_randr_get_output_property_data(edid.get());
                    char hex[32];
                    std::string ident;
                    for (int i = 8; i < 18; ++i) {
                        std::snprintf(hex, sizeof hex, "%02x", d[i]);
                        ident += hex;
                    }
                    identity = "edid:" + ident + "@" + connector;
                } else if (!connector.empty()) {
                    identity = "name:" + mon.name + "@" + connector;
                }
            }
            static const QUuid space("{5c0e8f1a-3f5b-4e55-9a51-7a2f0c3b8d11}");
            mon.uuid = QUuid::createUuidV5(space, QString::fromStdString(identity))
                           .toString(QUuid::WithoutBraces)
                           .toUpper()
                           .toStdString();
            monitors.push_back(std::move(mon));
        }
    }
    // A monitor that covers all the others (the server's automatic one) is no display of its own.
    if (monitors.size() > 1) {
        std::erase_if(monitors, [&](const X11Monitor& big) {
            for (const auto& m : monitors)
                if (&m != &big && big.bounds.intersected(m.bounds) != m.bounds) return false;
            return true;
        });
    }
    if (monitors.empty() && x.screen()) {
        X11Monitor whole;
        whole.id = 1;
        whole.name = "screen";
        whole.bounds = Rect{0, 0, double(x.screen()->width_in_pixels), double(x.screen()->height_in_pixels)};
        whole.primary = true;
        whole.uuid =
            QUuid::createUuidV5(QUuid("{5c0e8f1a-3f5b-4e55-9a51-7a2f0c3b8d11}"), QString("name:screen"))
                .toString(QUuid::WithoutBraces)
                .toUpper()
                .toStdString();
        monitors.push_back(whole);
    }
    std::stable_partition(monitors.begin(), monitors.end(), [](const X11Monitor& m) { return m.primary; });
    return {std::move(monitors), x11ScreenSize(x)};
}

void X11RootState::setMonitors(Monitors&& monitors) {
    model_.monitors = std::move(monitors.list);
    model_.screenSize = monitors.screen;
    outsideWanted_ = true;
}

X11RootState::Outside X11RootState::askOutside(const std::unordered_set<uint32_t>& clients) {
    Connection& x = x_;
    xcb_connection_t* c = x.raw();
    const auto near = x11WindowsNearRoot(x, clients, outsideStrutDepth);
    std::unordered_map<uint32_t, uint32_t> parentOf;
    std::vector<uint32_t> windows;
    for (const auto& [w, parent] : near) {
        parentOf.emplace(w, parent);
        // The listed windows keep their room as clients.
        if (!clients.count(w)) windows.push_back(w);
    }
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked;
    asked.reserve(windows.size());
    for (uint32_t w : windows)
        asked.emplace_back(x.askProperty(w, x.atom(Atom::netWMStrutPartial), 12),
                           x.askProperty(w, x.atom(Atom::netWMStrut), 4));
    std::vector<StrutWindow> keeping;
    for (size_t i = 0; i < windows.size(); ++i) {
        auto partial = x.reply<xcb_get_property_reply_t>(asked[i].first);
        auto plain = x.reply<xcb_get_property_reply_t>(asked[i].second);
        if (auto strut = StrutRules::read(Connection::cardinalsOf(partial.get()),
                                          Connection::cardinalsOf(plain.get())))
            keeping.push_back({windows[i], Rect{}, *strut});
    }
    // Where each stands, and whether it shows. Its changes, and those of the frames it sits in, are
    // heard from now on.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::set<uint32_t> heard;
    std::vector<std::tuple<xcb_get_geometry_cookie_t, xcb_translate_coordinates_cookie_t,
                           xcb_get_window_attributes_cookie_t>>
        placed;
    for (const auto& k : keeping) {
        for (uint32_t w = k.id; w != x.root() && heard.insert(w).second;) {
            xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
            const auto up = parentOf.find(w);
            if (up == parentOf.end()) break;
            w = up->second;
        }
        placed.emplace_back(xcb_get_geometry(c, k.id), xcb_translate_coordinates(c, k.id, x.root(), 0, 0),
                            xcb_get_window_attributes(c, k.id));
    }
    std::vector<StrutWindow> shown;
    for (size_t i = 0; i < keeping.size(); ++i) {
        auto geo = x.reply<xcb_get_geometry_reply_t>(std::get<0>(placed[i]));
        auto at = x.reply<xcb_translate_coordinates_reply_t>(std::get<1>(placed[i]));
        auto attributes = x.reply<xcb_get_window_attributes_reply_t>(std::get<2>(placed[i]));
        if (!geo || !at || !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        keeping[i].frame =
            Rect{double(at->dst_x), double(at->dst_y), double(geo->width), double(geo->height)};
        shown.push_back(keeping[i]);
    }
    return {std::move(shown), std::move(heard)};
}

void X11RootState::refreshVisibleFrames(const std::vector<StrutWindow>& clientStruts) {
    std::vector<StrutWindow> keeping = model_.outsideStruts;
    keeping.insert(keeping.end(), clientStruts.begin(), clientStruts.end());
    std::vector<Rect> frames;
    frames.reserve(model_.monitors.size());
    for (const auto& m : model_.monitors) {
        Rect visible = m.bounds;
        if (!keeping.empty()) {
            visible = StrutRules::visibleFrame(m.bounds, model_.screenSize, keeping);
        } else if (model_.workarea) {
            // No window says where the room is kept: the manager's one rectangle is all there is.
            const Rect v = m.bounds.intersected(*model_.workarea);
            if (!v.isEmpty()) visible = v;
        }
        frames.push_back(
            StrutRules::leavingAtLeast(visible, m.bounds, model_.workarea, Screens::leastVisibleExtent));
    }
    model_.visibleFrames = std::move(frames);
}

} // namespace Platform::X11
