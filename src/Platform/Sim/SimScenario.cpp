// Reading a scenario: the JSON form of a simulated world and its timeline.
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Sim/SimDesktop.h"
#include "Platform/Support/InputLimits.h"

namespace Platform::Sim {

namespace {

using nlohmann::json;

// Thrown by the readers below for a scenario that does not fit. It does not leave this file:
// fromScenario catches it as a std::exception and hands its text to the caller.
struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `where` is the path of the value within the scenario, so a message reads like "apps[0].pid: used
// twice". Since it never returns, a reader that has run out of valid cases can end in a call to it
// without a return value.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw ScenarioError(where + ": " + what);
}

// A key set to null counts as left out, so each reader treats the two alike. On a value that is
// not an object, find gives end() and the answer is null too. The pointer leads into `j` and is
// good only as long as `j` is.
const json* field(const json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() || it->is_null() ? nullptr : &*it;
}

// Strings and booleans are refused, not converted. The readers of coordinates, sizes and seconds
// all come through here, so none of them has to deal with NaN or infinity.
double number(const json& j, const std::string& where) {
    if (!j.is_number()) fail(where, "expected a number");
    const double v = j.get<double>();
    if (!std::isfinite(v)) fail(where, "expected a finite number");
    return v;
}

// The value is read as a double and then checked, so 3.0 is accepted as 3 while 3.5 is refused.
// For uint32_t the lower limit is 0, so -1 is an error and does not wrap round to a large id.
template <class Int> Int integer(const json& j, const std::string& where) {
    const double v = number(j, where);
    if (v != std::floor(v) || v < static_cast<double>(std::numeric_limits<Int>::min()) ||
        v > static_cast<double>(std::numeric_limits<Int>::max()))
        fail(where, "expected a whole number in range");
    return static_cast<Int>(v);
}

std::string text(const json& j, const std::string& where) {
    if (!j.is_string()) fail(where, "expected a string");
    return j.get<std::string>();
}

bool boolean(const json& j, const std::string& where) {
    if (!j.is_boolean()) fail(where, "expected true or false");
    return j.get<bool>();
}

// Reads a field that may be missing: nullopt when it is left out or null, else what `read` makes
// of it, with the key added to the path for messages. T stands only in the return type, so callers
// have to name it. A field of the wrong type still fails; it is not taken as missing.
template <class T, class F>
std::optional<T> optionalField(const json& j, const char* key, const std::string& where, F read) {
    if (const json* v = field(j, key)) return read(*v, where + "." + key);
    return std::nullopt;
}

// Takes [0, 25, 800, 600] or an object with x, y, width and height, where all four are required.
// Negative or zero sizes pass; a caller that needs an area checks for it, as display does.
Rect rect(const json& j, const std::string& where) {
    if (j.is_array()) {
        if (j.size() != 4) fail(where, "expected [x, y, width, height]");
        return Rect{number(j[0], where), number(j[1], where), number(j[2], where), number(j[3], where)};
    }
    if (j.is_object()) {
        auto get = [&](const char* k) {
            const json* v = field(j, k);
            if (!v) fail(where, std::string("missing ") + k);
            return number(*v, where + "." + k);
        };
        return Rect{get("x"), get("y"), get("width"), get("height")};
    }
    fail(where, "expected [x, y, width, height]");
}

// Gives the two numbers as written, with no change of axis. The movePointer event turns y round
// itself when it is played.
Point scenarioPoint(const json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 2) fail(where, "expected [x, y]");
    return Point{number(j[0], where), number(j[1], where)};
}

// Takes the whole event and not just the value, so that it can fall back to the left button when
// "button" is left out or null.
uint32_t scenarioButton(const json& e, const std::string& where) {
    const json* v = field(e, "button");
    const std::string b = v ? text(*v, where + ".button") : "left";
    if (b == "left") return PointerButton::left;
    if (b == "right") return PointerButton::right;
    if (b == "other") return PointerButton::other;
    fail(where + ".button", "expected \"left\", \"right\" or \"other\"");
}

// The empty check has to come first, as front() needs a character. Callers rely on the result not
// being empty when they look at its last character: a closing "/" is kept and marks a folder.
std::string absolutePath(const json& j, const std::string& where) {
    std::string p = text(j, where);
    if (p.empty() || p.front() != '/') fail(where, "expected an absolute path");
    return p;
}

ActivationPolicy policy(const json& j, const std::string& where) {
    const std::string s = text(j, where);
    if (s == "regular") return ActivationPolicy::regular;
    if (s == "accessory") return ActivationPolicy::accessory;
    if (s == "prohibited") return ActivationPolicy::prohibited;
    fail(where, "expected \"regular\", \"accessory\" or \"prohibited\"");
}

// A number is taken as it stands, without comparing it with the named types, so a scenario can
// also use types that have no name here.
int64_t spaceType(const json& j, const std::string& where) {
    if (j.is_number()) return integer<int64_t>(j, where);
    const std::string s = text(j, where);
    if (s == "desktop") return SpaceType::desktop;
    if (s == "fullscreen") return SpaceType::fullScreen;
    fail(where, "expected \"desktop\" or \"fullscreen\"");
}

// Accepts the mode alone, as in "slow", or an object that can add a delay and an error code. An
// object without a mode means normal, so {"delay": 2} gives normal mode with a delay of 2. Fields
// left out keep the defaults of SimAXBehaviour.
SimAXBehaviour axBehaviour(const json& j, const std::string& where) {
    SimAXBehaviour b;
    // The conditional makes a temporary json, which the const reference keeps alive to the end of
    // the function. The field check has to stand before j["mode"], because the const operator[]
    // must not be asked for a missing key.
    const json& modeJson = j.is_object() ? (field(j, "mode") ? j["mode"] : json("normal")) : j;
    const std::string mode = text(modeJson, where + ".mode");
    if (mode == "normal")
        b.mode = SimAXBehaviour::Mode::normal;
    else if (mode == "failing")
        b.mode = SimAXBehaviour::Mode::failing;
    else if (mode == "slow")
        b.mode = SimAXBehaviour::Mode::slow;
    else if (mode == "hanging")
        b.mode = SimAXBehaviour::Mode::hanging;
    else
        fail(where, "unknown mode \"" + mode + "\"");
    if (j.is_object()) {
        if (const json* d = field(j, "delay")) b.delay = number(*d, where + ".delay");
        if (const json* e = field(j, "error"))
            b.error = static_cast<AXError>(integer<int32_t>(*e, where + ".error"));
    }
    return b;
}

// Has the same two forms as axBehaviour: the mode alone, or an object with a mode and seconds. A
// bare mode keeps the default seconds of SimCaptureBehaviour.
SimCaptureBehaviour captureBehaviour(const json& j, const std::string& where) {
    SimCaptureBehaviour b;
    const json& modeJson = j.is_object() ? (field(j, "mode") ? j["mode"] : json("normal")) : j;
    const std::string mode = text(modeJson, where + ".mode");
    if (mode == "normal")
        b.mode = SimCaptureBehaviour::Mode::normal;
    else if (mode == "slow")
        b.mode = SimCaptureBehaviour::Mode::slow;
    else if (mode == "hanging")
        b.mode = SimCaptureBehaviour::Mode::hanging;
    else if (mode == "failing")
        b.mode = SimCaptureBehaviour::Mode::failing;
    else
        fail(where, "unknown mode \"" + mode + "\"");
    if (j.is_object())
        if (const json* s = field(j, "seconds")) b.seconds = number(*s, where + ".seconds");
    // Zero is accepted. The check stands outside the object branch, so it covers whichever seconds
    // the result ends up with.
    if (b.seconds < 0) fail(where + ".seconds", "expected seconds, not below 0");
    return b;
}

// Only the frame is required; other fields left out keep the defaults of SimWindow. The owner's
// pid is not read here: readApps and the openWindow event set it from the app the window belongs
// to. Whether an id must be present is also for the caller to decide, and readApps demands one.
SimWindow window(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "expected an object");
    SimWindow w;
    if (const json* v = field(j, "id")) w.id = integer<uint32_t>(*v, where + ".id");
    const json* frame = field(j, "frame");
    if (!frame) fail(where, "missing frame");
    w.frame = rect(*frame, where + ".frame");
    w.title = optionalField<std::string>(j, "title", where, text);
    if (const json* v = field(j, "layer")) w.layer = integer<int64_t>(*v, where + ".layer");
    if (const json* v = field(j, "alpha")) w.alpha = number(*v, where + ".alpha");
    if (const json* v = field(j, "subrole")) w.subrole = text(*v, where + ".subrole");
    if (const json* v = field(j, "space")) w.space = integer<int64_t>(*v, where + ".space");
    if (const json* v = field(j, "minimized")) w.minimized = boolean(*v, where + ".minimized");
    if (const json* v = field(j, "inAccessibility"))
        w.inAccessibility = boolean(*v, where + ".inAccessibility");
    return w;
}

// Reads the app's own fields only; callers get its windows from the same object through windowsOf.
// The pid is not checked here because an installed app that is not running may have none. readApps
// demands one above 0 for running apps.
SimApp app(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "expected an object");
    SimApp a;
    if (const json* v = field(j, "pid")) a.pid = integer<int32_t>(*v, where + ".pid");
    a.bundleID = optionalField<std::string>(j, "bundleID", where, text);
    a.bundlePath = optionalField<std::string>(j, "bundlePath", where, text);
    a.name = optionalField<std::string>(j, "name", where, text);
    if (const json* v = field(j, "policy")) a.policy = policy(*v, where + ".policy");
    if (const json* v = field(j, "hidden")) a.hidden = boolean(*v, where + ".hidden");
    if (const json* v = field(j, "refusesToQuit")) a.refusesToQuit = boolean(*v, where + ".refusesToQuit");
    if (const json* v = field(j, "ax")) a.ax = axBehaviour(*v, where + ".ax");
    if (const json* v = field(j, "capture")) a.capture = captureBehaviour(*v, where + ".capture");
    return a;
}

// A missing list gives no windows, while a "windows" field that is not a list is an error. The
// index goes into the path, so a fault in the second window of the first app is reported at
// "apps[0].windows[1]".
std::vector<SimWindow> windowsOf(const json& j, const std::string& where) {
    std::vector<SimWindow> out;
    if (const json* ws = field(j, "windows")) {
        if (!ws->is_array()) fail(where + ".windows", "expected a list");
        for (std::size_t i = 0; i < ws->size(); ++i)
            out.push_back(window((*ws)[i], where + ".windows[" + std::to_string(i) + "]"));
    }
    return out;
}

// Used both for the displays at the start and for the plugDisplay event. An id, UUID or name left
// out stays at its default here; readDisplays makes up values for the former, while the event
// passes the display on as read.
SimDisplay display(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "expected an object");
    SimDisplay d;
    if (const json* v = field(j, "id")) d.id = integer<uint32_t>(*v, where + ".id");
    if (const json* v = field(j, "uuid")) d.uuid = text(*v, where + ".uuid");
    if (const json* v = field(j, "name")) d.name = text(*v, where + ".name");
    const json* bounds = field(j, "bounds");
    if (!bounds) fail(where, "missing bounds");
    d.bounds = rect(*bounds, where + ".bounds");
    // rect lets empty sizes through, so the area is checked here.
    if (d.bounds.isEmpty()) fail(where + ".bounds", "a display needs a width and a height");
    if (const json* v = field(j, "scale")) d.scale = number(*v, where + ".scale");
    if (const json* v = field(j, "menuBarHeight")) d.menuBarHeight = number(*v, where + ".menuBarHeight");
    if (const json* v = field(j, "spacesIdentifier"))
        d.spacesIdentifier = text(*v, where + ".spacesIdentifier");
    if (const json* v = field(j, "hasScreen")) d.hasScreen = boolean(*v, where + ".hasScreen");
    if (const json* spaces = field(j, "spaces")) {
        if (!spaces->is_array()) fail(where + ".spaces", "expected a list");
        for (std::size_t i = 0; i < spaces->size(); ++i) {
            const json& s = (*spaces)[i];
            const std::string at = where + ".spaces[" + std::to_string(i) + "]";
            if (!s.is_object()) fail(at, "expected an object");
            // The id is the only field a Space must have. A missing uuid or type keeps the default
            // of SimSpace.
            SimSpace space;
            const json* id = field(s, "id");
            if (!id) fail(at, "missing id");
            space.id = integer<int64_t>(*id, at + ".id");
            if (space.id <= 0) fail(at + ".id", "Space ids start at 1");
            if (const json* v = field(s, "uuid")) space.uuid = text(*v, at + ".uuid");
            if (const json* v = field(s, "type")) space.type = spaceType(*v, at + ".type");
            d.spaces.push_back(space);
        }
    }
    if (const json* v = field(j, "currentSpace"))
        d.currentSpace = integer<int64_t>(*v, where + ".currentSpace");
    return d;
}

// Being named in the scenario is what makes the Dock present, so "dock": {} gives a Dock with
// default values. A display left out is filled in later by parse, once the displays are known.
SimDock dock(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "expected an object");
    SimDock d;
    d.present = true;
    if (const json* v = field(j, "pid")) d.pid = integer<int32_t>(*v, where + ".pid");
    if (const json* v = field(j, "orientation")) {
        d.orientation = text(*v, where + ".orientation");
        // Checked when the scenario is read, so a misspelt side stops the load with its path in
        // the message and does not reach the desktop.
        if (d.orientation != "bottom" && d.orientation != "left" && d.orientation != "right")
            fail(where + ".orientation", "expected \"bottom\", \"left\" or \"right\"");
    }
    if (const json* v = field(j, "display")) d.display = integer<uint32_t>(*v, where + ".display");
    if (const json* v = field(j, "size")) d.size = number(*v, where + ".size");
    if (const json* v = field(j, "autohide")) d.autohide = boolean(*v, where + ".autohide");
    if (const json* v = field(j, "magnification")) d.magnification = boolean(*v, where + ".magnification");
    if (const json* items = field(j, "items")) {
        if (!items->is_array()) fail(where + ".items", "expected a list");
        for (std::size_t i = 0; i < items->size(); ++i) {
            const json& it = (*items)[i];
            const std::string at = where + ".items[" + std::to_string(i) + "]";
            if (!it.is_object()) fail(at, "expected an object");
            SimDockItem item;
            // Items are numbered from 1 by their place in the list, so the uids are unique within
            // it and the third item has uid 3.
            item.uid = i + 1;
            // An item without a kind is an application. it["kind"] is reached only after field has
            // found the key.
            const std::string kind = field(it, "kind") ? text(it["kind"], at + ".kind") : "application";
            if (kind == "application")
                item.subrole = AXName::applicationDockItem;
            else if (kind == "folder")
                item.subrole = AXName::folderDockItem;
            else if (kind == "trash")
                item.subrole = AXName::trashDockItem;
            else if (kind == "separator")
                item.subrole = AXName::separatorDockItem;
            else
                fail(at + ".kind", "unknown kind \"" + kind + "\"");
            item.title = optionalField<std::string>(it, "title", at, text);
            item.url = optionalField<std::string>(it, "url", at, text);
            item.statusLabel = optionalField<std::string>(it, "statusLabel", at, text);
            d.items.push_back(item);
        }
    }
    return d;
}

using Apply = std::function<void(SimDesktop&)>;

/// One timeline event being read: its fields, and where it stands in the file for messages.
struct EventFields {
    // Both are references into what the caller holds, so this object lives only while one event is
    // being read. The actions made from it run much later, after the JSON is gone, and so must
    // capture values they have read and not this object or anything it refers to.
    const json& e;
    const std::string& where;

    // For fields an event cannot do without. A key set to null counts as missing, as in field.
    const json& need(const char* key) const {
        const json* v = field(e, key);
        if (!v) fail(where, std::string("missing ") + key);
        return *v;
    }
    int32_t pid() const { return integer<int32_t>(need("pid"), where + ".pid"); }
    // Here "window" is a number. The openWindow event uses the same key for an object that
    // describes the new window, so it does not call this.
    uint32_t windowID() const { return integer<uint32_t>(need("window"), where + ".window"); }
};

// Each family of events answers the events of its kind, and nothing for the others.

Apply appOrWindowAction(const std::string& kind, const EventFields& f) {
    // The same "app" object is read twice, once for the app and once for its windows. The action
    // holds copies of both. The pid is not checked here as it is for the apps running at the
    // start.
    if (kind == "launch") {
        SimApp a = app(f.need("app"), f.where + ".app");
        auto ws = windowsOf(f.need("app"), f.where + ".app");
        return [a, ws](SimDesktop& d) { d.launchApp(a, ws); };
    }
    // The capture calls f.pid() while the scenario is read and not when the event is played, so a
    // missing or malformed pid fails the load. The other captures that call f.pid() or
    // f.windowID() work the same way.
    if (kind == "quit") return [pid = f.pid()](SimDesktop& d) { d.quitApp(pid); };
    if (kind == "activate") return [pid = f.pid()](SimDesktop& d) { d.activateApp(pid); };
    if (kind == "hide") return [pid = f.pid()](SimDesktop& d) { d.hideApp(pid); };
    if (kind == "unhide") return [pid = f.pid()](SimDesktop& d) { d.unhideApp(pid); };
    if (kind == "openWindow") {
        SimWindow w = window(f.need("window"), f.where + ".window");
        // The owner comes from the event's own "pid", next to "window" and not inside it.
        w.pid = f.pid();
        return [w](SimDesktop& d) { d.openWindow(w); };
    }
    if (kind == "closeWindow") return [id = f.windowID()](SimDesktop& d) { d.closeWindow(id); };
    if (kind == "minimize") return [id = f.windowID()](SimDesktop& d) { d.minimizeWindow(id); };
    if (kind == "restore") return [id = f.windowID()](SimDesktop& d) { d.restoreWindow(id); };
    if (kind == "raise") return [id = f.windowID()](SimDesktop& d) { d.raiseWindow(id); };
    if (kind == "enterFullScreen") return [id = f.windowID()](SimDesktop& d) { d.enterFullScreen(id); };
    if (kind == "moveWindow") {
        const Rect frame = rect(f.need("frame"), f.where + ".frame");
        return [id = f.windowID(), frame](SimDesktop& d) { d.moveWindow(id, frame); };
    }
    if (kind == "setTitle") {
        // A title that is missing or null is no error: it is passed on as no title, which is how a
        // scenario takes a title away.
        auto title = optionalField<std::string>(f.e, "title", f.where, text);
        return [id = f.windowID(), title](SimDesktop& d) { d.setWindowTitle(id, title); };
    }
    return {};
}

Apply pointerOrDisplayAction(const std::string& kind, const EventFields& f) {
    if (kind == "movePointer") {
        const Point to = scenarioPoint(f.need("to"), f.where + ".to");
        // Scenario points count y down from the top of the main display, while movePointer takes y
        // up. On a main display 900 high, [10, 100] becomes (10, 800). The height is asked for
        // when the event is played, because earlier events may have changed the displays.
        return [to](SimDesktop& d) { d.movePointer(Point{to.x, d.mainDisplayHeight() - to.y}); };
    }
    if (kind == "press") return [b = scenarioButton(f.e, f.where)](SimDesktop& d) { d.pressButton(b); };
    if (kind == "release") return [b = scenarioButton(f.e, f.where)](SimDesktop& d) { d.releaseButton(b); };
    // Press and release run in one action, so no other timeline event comes between them. A
    // scenario that needs something to happen while the button is down uses separate press and
    // release events.
    if (kind == "click")
        return [b = scenarioButton(f.e, f.where)](SimDesktop& d) {
            d.pressButton(b);
            d.releaseButton(b);
        };
    if (kind == "switchSpace") {
        const auto displayID = integer<uint32_t>(f.need("display"), f.where + ".display");
        const auto space = integer<int64_t>(f.need("space"), f.where + ".space");
        return [displayID, space](SimDesktop& d) { d.switchSpace(displayID, space); };
    }
    // Here "display" is a whole description, as in the "displays" list. For unplugDisplay and
    // switchSpace the same key is the id of a display.
    if (kind == "plugDisplay") {
        SimDisplay disp = display(f.need("display"), f.where + ".display");
        return [disp](SimDesktop& d) { d.plugDisplay(disp); };
    }
    if (kind == "unplugDisplay") {
        const auto id = integer<uint32_t>(f.need("display"), f.where + ".display");
        return [id](SimDesktop& d) { d.unplugDisplay(id); };
    }
    return {};
}

Apply systemOrFileAction(const std::string& kind, const EventFields& f) {
    if (kind == "permission") {
        auto accessibility = optionalField<bool>(f.e, "accessibility", f.where, boolean);
        auto screen = optionalField<bool>(f.e, "screenRecording", f.where, boolean);
        // An event that names neither would do nothing, so it is refused. When just one is named,
        // the action leaves the other as it is.
        if (!accessibility && !screen) fail(f.where, "name accessibility or screenRecording");
        return [accessibility, screen](SimDesktop& d) {
            if (accessibility) d.setAccessibilityTrusted(*accessibility);
            if (screen) d.setScreenRecordingGranted(*screen);
        };
    }
    // The title says which item is meant and is required. A label left out or null is passed on as
    // no value.
    if (kind == "dockBadge") {
        const std::string title = text(f.need("title"), f.where + ".title");
        auto label = optionalField<std::string>(f.e, "label", f.where, text);
        return [title, label](SimDesktop& d) { d.setDockStatusLabel(title, label); };
    }
    if (kind == "relaunchDock") return [](SimDesktop& d) { d.relaunchDock(); };
    if (kind == "wake") return [](SimDesktop& d) { d.wake(); };
    if (kind == "timeZone") {
        const std::string zone = text(f.need("zone"), f.where + ".zone");
        return [zone](SimDesktop& d) { d.changeTimeZone(zone); };
    }
    if (kind == "dockPreferences") {
        // Each field is optional, and one left out stays nullopt and reaches the desktop that way.
        // The orientation is held to the same three words as in dock.
        SimDesktop::DockPreferences prefs;
        prefs.orientation = optionalField<std::string>(f.e, "orientation", f.where, text);
        if (prefs.orientation && *prefs.orientation != "bottom" && *prefs.orientation != "left" &&
            *prefs.orientation != "right")
            fail(f.where + ".orientation", "expected \"bottom\", \"left\" or \"right\"");
        prefs.autohide = optionalField<bool>(f.e, "autohide", f.where, boolean);
        prefs.magnification = optionalField<bool>(f.e, "magnification", f.where, boolean);
        return [prefs](SimDesktop& d) { d.setDockPreferences(prefs); };
    }
    if (kind == "addFile") {
        const std::string path = absolutePath(f.need("path"), f.where + ".path");
        return [path](SimDesktop& d) {
            // The last character decides: "/a/b/" becomes a folder and "/a/b" a file. absolutePath
            // has made sure there is a last character.
            if (path.back() == '/')
                d.fileSystem().addFolder(path);
            else
                d.fileSystem().addFile(path);
        };
    }
    if (kind == "removeFile") {
        const std::string path = absolutePath(f.need("path"), f.where + ".path");
        return [path](SimDesktop& d) { d.fileSystem().remove(path); };
    }
    if (kind == "moveFile") {
        const std::string from = absolutePath(f.need("from"), f.where + ".from");
        const std::string to = absolutePath(f.need("to"), f.where + ".to");
        return [from, to](SimDesktop& d) { d.fileSystem().move(from, to); };
    }
    return {};
}

// Asks each family in turn and takes the first action that is not empty. An event kind should
// therefore be handled in one family only, and a new kind needs just a branch there. A kind that
// no family answers is an error, so a misspelt event cannot pass unnoticed.
Apply timelineAction(const json& e, const std::string& where) {
    const json* kindJson = field(e, "event");
    if (!kindJson) fail(where, "missing event");
    const std::string kind = text(*kindJson, where + ".event");
    const EventFields f{e, where};
    for (auto* family : {appOrWindowAction, pointerOrDisplayAction, systemOrFileAction})
        if (Apply apply = family(kind, f)) return apply;
    fail(where + ".event", "unknown event \"" + kind + "\"");
}

// What a whole scenario comes to. The world goes into the desktop's constructor; the other members
// are applied to the desktop once it exists, which is why they are kept apart from it.
struct Parsed {
    SimWorld world;
    std::vector<SimDesktop::TimelineEvent> timeline;
    SimShortcuts shortcuts;
    /// Paths to create; those ending in "/" are folders.
    std::vector<std::string> files;
    /// Folders whose listing takes a while, with the seconds it takes.
    std::vector<std::pair<std::string, double>> slowFolders;
};

// As with the Dock, being named makes it present, so an empty object means present with no
// shortcuts. A mode left out keeps the default of SimShortcuts.
SimShortcuts shortcutsOf(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "expected an object");
    SimShortcuts s;
    s.present = true;
    if (const json* m = field(j, "mode")) {
        const std::string mode = text(*m, where + ".mode");
        if (mode == "normal")
            s.mode = SimShortcuts::Mode::normal;
        else if (mode == "failing")
            s.mode = SimShortcuts::Mode::failing;
        else if (mode == "hanging")
            s.mode = SimShortcuts::Mode::hanging;
        else
            fail(where + ".mode", "unknown mode \"" + mode + "\"");
    }
    if (const json* list = field(j, "list")) {
        if (!list->is_array()) fail(where + ".list", "expected a list");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const json& e = (*list)[i];
            const std::string at = where + ".list[" + std::to_string(i) + "]";
            if (!e.is_object()) fail(at, "expected an object");
            const json* name = field(e, "name");
            if (!name) fail(at, "missing name");
            SimShortcuts::Shortcut sc;
            sc.name = text(*name, at + ".name");
            sc.identifier = optionalField<std::string>(e, "identifier", at, text);
            // Makes this one shortcut fail, apart from the mode, which is set for all of them
            // together.
            if (const json* f = field(e, "fails")) sc.fails = boolean(*f, at + ".fails");
            s.list.push_back(std::move(sc));
        }
    }
    return s;
}

/// The displays, each with its id, UUID and name (made up where left out); the first at the origin.
void readDisplays(const json& root, SimWorld& w) {
    if (const json* ds = field(root, "displays")) {
        if (!ds->is_array()) fail("displays", "expected a list");
        for (std::size_t i = 0; i < ds->size(); ++i)
            w.displays.push_back(display((*ds)[i], "displays[" + std::to_string(i) + "]"));
    }
    // Covers both a missing list and an empty one. The check on the first display below, and parse
    // when it picks a display for the Dock, rely on there being at least one.
    if (w.displays.empty()) fail("displays", "a scenario needs at least one display");
    for (std::size_t i = 0; i < w.displays.size(); ++i) {
        SimDisplay& d = w.displays[i];
        // The id is settled first, because the made-up UUID and name contain it. A display left
        // without one gets its place counted from 1, so the second becomes 2 and is named "Display
        // 2".
        if (d.id == 0) d.id = static_cast<uint32_t>(i + 1);
        if (d.uuid.empty()) d.uuid = "SIM-DISPLAY-" + std::to_string(d.id);
        if (d.name.empty()) d.name = "Display " + std::to_string(d.id);
        // Runs after ids are made up, so it also finds a clash with those: if the first display
        // asks for id 2 and the second gives none, the second becomes 2 and is refused. Comparing
        // with earlier displays is enough, since each pair meets when its later one is reached.
        for (std::size_t k = 0; k < i; ++k)
            if (w.displays[k].id == d.id) fail("displays[" + std::to_string(i) + "].id", "used twice");
    }
    if (w.displays.front().bounds.x != 0 || w.displays.front().bounds.y != 0)
        fail("displays[0].bounds", "the main display stands at the origin");
}

/// The running apps with their windows, and the apps installed but not running.
void readApps(const json& root, SimWorld& w) {
    if (const json* apps = field(root, "apps")) {
        if (!apps->is_array()) fail("apps", "expected a list");
        for (std::size_t i = 0; i < apps->size(); ++i) {
            const std::string at = "apps[" + std::to_string(i) + "]";
            SimApp a = app((*apps)[i], at);
            if (a.pid <= 0) fail(at + ".pid", "a running app needs a pid above 0");
            // `a` is added to the list only at the end of the loop, so it is not compared with
            // itself.
            for (const auto& other : w.apps)
                if (other.pid == a.pid) fail(at + ".pid", "used twice");
            // Each window is a copy, so its pid can be set before it is stored. Window ids have to
            // be unique across all running apps and not just within one: w.windows already holds
            // the windows of the earlier apps and the earlier ones of this app.
            for (SimWindow win : windowsOf((*apps)[i], at)) {
                win.pid = a.pid;
                if (win.id == 0) fail(at + ".windows", "every window needs an id");
                for (const auto& other : w.windows)
                    if (other.id == win.id)
                        fail(at + ".windows", "window id " + std::to_string(win.id) + " used twice");
                w.windows.push_back(win);
            }
            w.apps.push_back(a);
        }
    }
    if (const json* installed = field(root, "installed")) {
        if (!installed->is_array()) fail("installed", "expected a list");
        for (std::size_t i = 0; i < installed->size(); ++i) {
            const std::string at = "installed[" + std::to_string(i) + "]";
            // Installed apps are not running, so neither a pid nor window ids are demanded, and
            // their windows get no pid here. The bundle path is the one field required.
            SimInstalledApp ia{app((*installed)[i], at), windowsOf((*installed)[i], at)};
            if (!ia.app.bundlePath) fail(at, "an installed app needs a bundlePath");
            w.installed.push_back(ia);
        }
    }
}

/// The events played after the start, each at its second.
void readTimeline(const json& root, std::vector<SimDesktop::TimelineEvent>& timeline) {
    // Events are kept in the order of the file and are not sorted by time here.
    if (const json* tl = field(root, "timeline")) {
        if (!tl->is_array()) fail("timeline", "expected a list");
        for (std::size_t i = 0; i < tl->size(); ++i) {
            const json& e = (*tl)[i];
            const std::string at = "timeline[" + std::to_string(i) + "]";
            if (!e.is_object()) fail(at, "expected an object");
            const json* when = field(e, "at");
            if (!when) fail(at, "missing at");
            SimDesktop::TimelineEvent event;
            event.at = number(*when, at + ".at");
            // Zero is allowed and means the very start.
            if (event.at < 0) fail(at + ".at", "seconds from the start, not before it");
            // The description is the event's own JSON on one line, so it shows just what the
            // scenario asked for.
            event.description = e.dump();
            // Reads the event's fields completely now, so a mistake in a late event is reported
            // when the scenario is loaded and not when its time comes.
            event.apply = timelineAction(e, at);
            timeline.push_back(std::move(event));
        }
    }
}

// Turns the JSON tree into plain values without touching a desktop. Displays come first, because
// the Dock's default needs them. Parts left out keep the defaults of SimWorld, and the first
// mistake ends the reading with an exception, so a result is always complete. Keys it does not
// know are ignored.
Parsed parse(const json& root) {
    if (!root.is_object()) fail("scenario", "expected an object at the top");
    Parsed p;
    SimWorld& w = p.world;
    readDisplays(root, w);

    if (const json* d = field(root, "dock")) w.dock = dock(*d, "dock");
    // A Dock that names no display goes on the first one, whose id readDisplays has already
    // settled. Without a Dock the field is left alone.
    if (w.dock.present && w.dock.display == 0) w.dock.display = w.displays.front().id;

    readApps(root, w);
    if (const json* z = field(root, "zOrder")) {
        if (!z->is_array()) fail("zOrder", "expected a list of window ids");
        for (const auto& id : *z)
            w.zOrder.push_back(integer<uint32_t>(id, "zOrder"));
    }
    if (const json* f = field(root, "frontmost")) w.frontmost = integer<int32_t>(*f, "frontmost");
    // The short-circuit keeps field from being called without a "self" object, and the const []
    // from being used before the key is known to exist.
    if (const json* self = field(root, "self"); self && field(*self, "pid"))
        w.ownPID = integer<int32_t>((*self)["pid"], "self.pid");
    // Each permission is read on its own, so a scenario can set one and keep the default of the
    // other.
    if (const json* perms = field(root, "permissions")) {
        if (const json* v = field(*perms, "accessibility"))
            w.accessibilityTrusted = boolean(*v, "permissions.accessibility");
        if (const json* v = field(*perms, "screenRecording"))
            w.screenRecordingGranted = boolean(*v, "permissions.screenRecording");
    }
    if (const json* ptr = field(root, "pointer")) {
        if (!ptr->is_object()) fail("pointer", "expected an object");
        if (const json* v = field(*ptr, "at")) w.pointer = scenarioPoint(*v, "pointer.at");
        if (const json* v = field(*ptr, "globalMonitor"))
            w.globalPointerMonitorAvailable = boolean(*v, "pointer.globalMonitor");
    }
    if (const json* v = field(root, "compositor")) w.compositor = boolean(*v, "compositor");
    if (const json* sc = field(root, "shortcuts")) p.shortcuts = shortcutsOf(*sc, "shortcuts");
    if (const json* handlers = field(root, "urlHandlers")) {
        if (!handlers->is_array()) fail("urlHandlers", "expected a list of URL schemes");
        // A given list replaces the default schemes and does not add to them, so [] means that no
        // scheme has a handler. Leaving the field out, or null, keeps the defaults.
        w.urlHandlers.clear();
        for (std::size_t i = 0; i < handlers->size(); ++i)
            w.urlHandlers.push_back(text((*handlers)[i], "urlHandlers[" + std::to_string(i) + "]"));
    }
    if (const json* files = field(root, "files")) {
        if (!files->is_array()) fail("files", "expected a list of paths");
        for (std::size_t i = 0; i < files->size(); ++i)
            p.files.push_back(absolutePath((*files)[i], "files[" + std::to_string(i) + "]"));
    }
    if (const json* slow = field(root, "slowFolders")) {
        if (!slow->is_object()) fail("slowFolders", "expected an object of folder paths and seconds");
        // The folder paths are the keys of the object. Each is wrapped in a json string so that
        // absolutePath can check it like any other path.
        for (const auto& [path, seconds] : slow->items())
            p.slowFolders.emplace_back(absolutePath(json(path), "slowFolders"),
                                       number(seconds, "slowFolders." + path));
    }
    readTimeline(root, p.timeline);
    return p;
}

/// Builds the scenario's JSON as the parser reads it, leaving out containers nested deeper than
/// the limit, so that nothing that walks the result (its checks, the events' descriptions)
/// recurses past the limit. The parser keeps its own stack; so does this.
class ShallowJsonBuilder {
  public:
    // This and the methods down to parse_error are what the SAX parser calls, in the order of the
    // text. Returning true tells it to go on, and they do so even for values that are left out, so
    // a scenario that is too deep is cut short and not refused.
    bool null() { return add(json(nullptr)); }
    bool boolean(bool v) { return add(json(v)); }
    bool number_integer(json::number_integer_t v) { return add(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return add(json(v)); }
    bool number_float(json::number_float_t v, const std::string&) { return add(json(v)); }
    bool string(std::string& v) { return add(json(std::move(v))); }
    // JSON text has no binary values, but the parser's interface asks for the method.
    bool binary(json::binary_t&) { return true; }
    bool start_object(std::size_t) { return open(json::object()); }
    // One key is enough for all levels: the value after a key is placed before any key inside it
    // arrives. Keys within a container that is being left out are not kept.
    bool key(std::string& k) {
        if (skipping_ == 0) key_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_array() { return close(); }
    // Keeps the parser's message for parseScenarioText; returning false stops the parsing.
    bool parse_error(std::size_t, const std::string&, const json::exception& e) {
        error_ = e.what();
        return false;
    }

    json& root() { return root_; }
    const std::string& error() const { return error_; }

  private:
    // Once the limit is reached, a container is counted and not stored, and so is everything
    // opened inside it. If the limit were 2, [[[1]]] would become [[]]: the third bracket sets
    // skipping_ to 1, the 1 is dropped, and the closing bracket sets it back to 0. In an object,
    // the key of such a container is missing from the result.
    bool open(json container) {
        if (skipping_ > 0 || stack_.size() >= static_cast<std::size_t>(InputLimits::maxDepth)) {
            ++skipping_;
            return true;
        }
        // Later elements of the parent come after this one is closed, so the pointer stays good.
        stack_.push_back(place(std::move(container)));
        return true;
    }
    // Mirrors open: containers left out are closed first, as they are the innermost, and only then
    // is a stored one popped. The parser reports an end only for a container it has opened, so the
    // stack is not empty here.
    bool close() {
        if (skipping_ > 0)
            --skipping_;
        else
            stack_.pop_back();
        return true;
    }
    bool add(json v) {
        if (skipping_ == 0) place(std::move(v));
        return true;
    }
    // Puts a value where the parser stands: at the root when nothing is open, at the end of an
    // open array, or under the last key of an open object. A key that appears twice keeps its
    // later value. The returned address lets open make a new container the current parent.
    json* place(json v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        json& slot = parent[key_];
        slot = std::move(v);
        return &slot;
    }

    // The containers now open, outermost first, as pointers into root_. Its size is the current
    // depth without those left out.
    std::vector<json*> stack_;
    json root_;
    std::string key_;
    // How many containers left out are open now; 0 means values are being stored.
    std::size_t skipping_ = 0;
    std::string error_;
};

// Strict parsing makes anything but white space after the top value an error. The parser's own
// exceptions are not used: a failure comes back as false, with the message kept in the builder.
json parseScenarioText(const std::string& text) {
    ShallowJsonBuilder builder;
    if (!json::sax_parse(text, &builder, json::input_format_t::json, /*strict*/ true))
        throw ScenarioError("parse error: " + builder.error());
    // root() gives a reference to a member, so without the move the whole tree would be copied.
    return std::move(builder.root());
}

} // namespace

// The whole text is read and checked before a desktop is made, so a bad scenario leaves nothing
// half built. Exceptions of the JSON library and of the desktop's own setup are caught along with
// ScenarioError: the caller gets null and, if it passed `error`, the reason. On success `error` is
// left untouched.
std::unique_ptr<SimDesktop> SimDesktop::fromScenario(const std::string& jsonText, RunLoop& loop, Clock& clock,
                                                     std::string* error) {
    try {
        Parsed p = parse(parseScenarioText(jsonText));
        auto desk = std::make_unique<SimDesktop>(loop, clock, std::move(p.world));
        desk->setTimeline(std::move(p.timeline));
        desk->toolRunner().setShortcuts(std::move(p.shortcuts));
        // A closing "/" makes a folder, by the same rule as in the addFile event.
        for (const auto& path : p.files) {
            if (path.back() == '/')
                desk->fileSystem().addFolder(path);
            else
                desk->fileSystem().addFile(path);
        }
        for (const auto& [folder, seconds] : p.slowFolders)
            desk->fileSystem().setListingTime(folder, seconds);
        return desk;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

std::unique_ptr<SimDesktop> SimDesktop::fromScenarioFile(const std::string& path, RunLoop& loop, Clock& clock,
                                                         std::string* error) {
    // Never a blocking read of a FIFO or device, nor one without end.
    const auto read = InputLimits::readFile(path);
    // The message goes on with "it " and the reader's own words, so `problem` has to be a phrase
    // that fits after that.
    if (read.status != InputLimits::FileContents::Status::read) {
        if (error) *error = "cannot read the scenario file " + path + ": it " + read.problem;
        return nullptr;
    }
    // A local string takes the reason, so that the path can be put before it, as in "world.json:
    // apps[0].pid: used twice". It also lets the caller pass a null `error`.
    std::string message;
    auto desk = fromScenario(read.text, loop, clock, &message);
    if (!desk && error) *error = path + ": " + message;
    return desk;
}

} // namespace Platform::Sim
