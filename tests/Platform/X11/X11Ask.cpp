/*
 * Repeats a request to the window manager until its effect can be observed or a deadline passes.
 * The overload that takes a tool's arguments wraps them in a callable and passes it to the other
 * overload, which polls managesRoot first and then alternates between sending and waiting.
 * managesRoot and cardinalOf open a connection per call and close it before returning, so nothing
 * is cached between polls and neither needs a desktop object.
 */
#include "X11Ask.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace X11Test {

std::optional<uint32_t> cardinalOf(uint32_t window, const std::string& property) {
    // xcb_connect returns a connection object even when it fails. The error check therefore guards
    // the requests, while the disconnect at the end runs in both cases.
    xcb_connection_t* c = xcb_connect(Session::get().display().c_str(), nullptr);
    std::optional<uint32_t> value;
    if (!xcb_connection_has_error(c)) {
        if (window == 0) window = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        auto* a = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(property.size()), property.c_str()), nullptr);
        if (a) {
            // The length of 1 counts 32-bit units, so at most one value is fetched however long
            // the property is.
            auto* p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, window, a->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
            // An unset property comes back with format 0 and an empty one with length 0, so both
            // leave the result empty. The type is not compared, unlike in managesRoot.
            if (p && p->format == 32 && xcb_get_property_value_length(p) >= 4)
                value = *static_cast<const uint32_t*>(xcb_get_property_value(p));
            std::free(p);
        }
        std::free(a);
    }
    xcb_disconnect(c);
    return value;
}

bool managesRoot(const std::vector<std::string>& needs) {
    xcb_connection_t* c = xcb_connect(Session::get().display().c_str(), nullptr);
    bool managed = false;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        auto atom = [c](const std::string& name) -> xcb_atom_t {
            auto* a = xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
            const xcb_atom_t id = a ? a->atom : xcb_atom_t{XCB_ATOM_NONE};
            std::free(a);
            return id;
        };
        // The first value of `property` on `window` when it is of `type`, else none.
        auto first = [c](xcb_window_t window, xcb_atom_t property,
                         xcb_atom_t type) -> std::optional<uint32_t> {
            auto* p =
                xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1), nullptr);
            std::optional<uint32_t> value;
            if (p && p->type == type && p->format == 32 && xcb_get_property_value_length(p) >= 4)
                value = *static_cast<const uint32_t*>(xcb_get_property_value(p));
            std::free(p);
            return value;
        };
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        const auto wm = first(root, check, XCB_ATOM_WINDOW);
        // A check window that does not name itself is a stale one from a manager that went.
        managed = wm && first(*wm, check, XCB_ATOM_WINDOW) == wm;
        for (const auto& name : needs) {
            if (!managed) break;
            auto* p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
            // Being set is enough here: the type is none only for a property that does not exist,
            // so one with an empty value still counts.
            managed = p && p->type != XCB_ATOM_NONE;
            std::free(p);
        }
    }
    xcb_disconnect(c);
    return managed;
}

::testing::AssertionResult askUntil(const std::function<bool()>& request, const std::function<bool()>& seen,
                                    const std::vector<std::string>& needs) {
    const auto end = std::chrono::steady_clock::now() + eventDeadline;
    // Goes negative once the deadline has passed, which is why the loop below tests for more than
    // zero.
    auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    };
    // This wait draws on the same deadline as the requests: time spent here leaves less for
    // asking.
    if (!waitUntil([&] { return managesRoot(needs); }, left()))
        return ::testing::AssertionFailure()
               << "the window manager did not manage the root within " << eventDeadline.count() << " s";
    int asked = 0;
    while (left().count() > 0) {
        if (!request()) return ::testing::AssertionFailure() << "the request failed";
        ++asked;
        // The wait is cut to what remains, so with 400 ms left the last round lasts 400 ms, not
        // the full second.
        if (waitUntil(seen, std::min<std::chrono::milliseconds>(askAgainAfter, left())))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "no answer after asking " << asked << " times in " << eventDeadline.count() << " s";
}

::testing::AssertionResult askUntil(const std::vector<std::string>& request,
                                    const std::function<bool()>& seen,
                                    const std::vector<std::string>& needs) {
    std::string tool;
    for (const auto& a : request)
        tool += (tool.empty() ? "" : " ") + a;
    int status = 0;
    // The status is captured by reference, so after the call it holds the exit status of the last
    // run for the message below.
    auto result = askUntil([&] { return (status = Session::get().run(request)) == 0; }, seen, needs);
    if (!result) result << " (" << tool << ", last exit status " << status << ")";
    return result;
}

} // namespace X11Test
