/*
 * Keeps a list of wanted key combinations and holds each as key grabs on the X server, so that
 * their presses reach this program and call the installed handler. Registrations made before start
 * are only stored, and start then grabs them. Each entry remembers the server key codes it was
 * grabbed on; a key press is matched against those codes and releasing relies on them too. The key
 * symbol table exists between start and stop, and its pointer also tells whether grabbing is
 * active.
 */
#include "Platform/X11/X11HotKeys.h"

#include <xcb/xcb_keysyms.h>

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Desktop.h"

namespace Platform::X11 {

namespace {
// Stored key codes (keyboard positions of the layout the codes come from) and their key symbols.
struct X11KeyName {
    uint32_t code;
    uint32_t sym;
};
// The codes follow no order (0x16 is '6', 0x17 is '5'), so they are listed rather than computed.
// Printable keys use the character itself, since Latin-1 key symbols equal their character codes.
constexpr X11KeyName x11KeyTable[] = {
    {0x00, 'a'},
    {0x0B, 'b'},
    {0x08, 'c'},
    {0x02, 'd'},
    {0x0E, 'e'},
    {0x03, 'f'},
    {0x05, 'g'},
    {0x04, 'h'},
    {0x22, 'i'},
    {0x26, 'j'},
    {0x28, 'k'},
    {0x25, 'l'},
    {0x2E, 'm'},
    {0x2D, 'n'},
    {0x1F, 'o'},
    {0x23, 'p'},
    {0x0C, 'q'},
    {0x0F, 'r'},
    {0x01, 's'},
    {0x11, 't'},
    {0x20, 'u'},
    {0x09, 'v'},
    {0x0D, 'w'},
    {0x07, 'x'},
    {0x10, 'y'},
    {0x06, 'z'},
    {0x1D, '0'},
    {0x12, '1'},
    {0x13, '2'},
    {0x14, '3'},
    {0x15, '4'},
    {0x17, '5'},
    {0x16, '6'},
    {0x1A, '7'},
    {0x1C, '8'},
    {0x19, '9'},
    {0x31, ' '},
    {0x1B, '-'},
    {0x18, '='},
    {0x21, '['},
    {0x1E, ']'},
    {0x29, ';'},
    {0x27, '\''},
    {0x2B, ','},
    {0x2F, '.'},
    {0x2C, '/'},
    {0x2A, '\\'},
    {0x32, '`'},
    {0x24, 0xff0d /* Return */},
    {0x30, 0xff09 /* Tab */},
    {0x35, 0xff1b /* Escape */},
    {0x33, 0xff08 /* BackSpace */},
    {0x75, 0xffff /* Delete */},
    {0x7B, 0xff51 /* Left */},
    {0x7C, 0xff53 /* Right */},
    {0x7D, 0xff54 /* Down */},
    {0x7E, 0xff52 /* Up */},
    {0x73, 0xff50 /* Home */},
    {0x77, 0xff57 /* End */},
    {0x74, 0xff55 /* Prior */},
    {0x79, 0xff56 /* Next */},
    {0x7A, 0xffbe /* F1 */},
    {0x78, 0xffbf},
    {0x63, 0xffc0},
    {0x76, 0xffc1},
    {0x60, 0xffc2},
    {0x61, 0xffc3},
    {0x62, 0xffc4},
    {0x64, 0xffc5},
    {0x65, 0xffc6},
    {0x6D, 0xffc7},
    {0x67, 0xffc8},
    {0x6F, 0xffc9 /* F12 */},
};
constexpr uint32_t x11CommandBit = 0x100, x11ShiftBit = 0x200, x11OptionBit = 0x800, x11ControlBit = 0x1000;
// Caps Lock and Num Lock: a grab must hold whichever of them is on.
constexpr uint16_t x11LockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                        XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
} // namespace

// The desktop must outlive this object, because the destructor still reaches its connection
// through stop.
X11HotKeys::X11HotKeys(X11Desktop& desk) : desk_(desk) {}

X11HotKeys::~X11HotKeys() {
    stop();
}

std::optional<uint32_t> X11HotKeys::keySymbol(uint32_t keyCode) {
    for (const auto& k : x11KeyTable)
        if (k.code == keyCode) return k.sym;
    return std::nullopt;
}

// Bits other than these four are dropped. For example, 0x300 (command and shift) becomes 0x41,
// Mod4 with Shift.
uint16_t X11HotKeys::modifierMask(uint32_t modifiers) {
    uint16_t mask = 0;
    if (modifiers & x11CommandBit) mask |= XCB_MOD_MASK_4;
    if (modifiers & x11ShiftBit) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & x11OptionBit) mask |= XCB_MOD_MASK_1;
    if (modifiers & x11ControlBit) mask |= XCB_MOD_MASK_CONTROL;
    return mask;
}

void X11HotKeys::start() {
    Connection& x = desk_.connection();
    if (!x.isOpen() || symbols_) return;
    symbols_ = xcb_key_symbols_alloc(x.raw());
    for (auto& [ref, g] : grabs_)
        grab(g);
}

// The registrations stay in the list, so a later start grabs them again.
void X11HotKeys::stop() {
    for (auto& [ref, g] : grabs_)
        ungrab(g);
    if (symbols_) xcb_key_symbols_free(static_cast<xcb_key_symbols_t*>(symbols_));
    symbols_ = nullptr;
}

bool X11HotKeys::grab(Grab& g) {
    Connection& x = desk_.connection();
    g.serverKeys.clear();
    if (!symbols_) return true; // grabbed once the desktop starts
    const auto sym = keySymbol(g.keyCode);
    if (!sym) return false;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(static_cast<xcb_key_symbols_t*>(symbols_), *sym);
    if (!codes) return false;
    // The list ends with XCB_NO_SYMBOL and belongs to the caller, so the codes are copied before
    // it is freed.
    for (xcb_keycode_t* k = codes; *k != XCB_NO_SYMBOL; ++k)
        g.serverKeys.push_back(*k);
    std::free(codes);
    const uint16_t mask = modifierMask(g.modifiers);
    std::vector<xcb_void_cookie_t> cookies;
    // One key code takes four requests, two take eight. All are sent before any reply is checked,
    // so a failure can leave some grabs in place for the caller to release.
    for (uint8_t key : g.serverKeys)
        for (uint16_t lock : x11LockVariants)
            cookies.push_back(xcb_grab_key_checked(x.raw(), 1, x.root(), mask | lock, key,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    // A grab another client holds fails with an access error.
    return !g.serverKeys.empty() && x.checkAll(cookies);
}

void X11HotKeys::ungrab(const Grab& g) {
    Connection& x = desk_.connection();
    if (!x.isOpen()) return;
    const uint16_t mask = modifierMask(g.modifiers);
    // Uses the codes stored when grabbing, which stay right even after the layout has moved the
    // symbol.
    for (uint8_t key : g.serverKeys)
        for (uint16_t lock : x11LockVariants)
            xcb_ungrab_key(x.raw(), key, x.root(), mask | lock);
    x.flush();
}

HotKeys::Registration X11HotKeys::registerHotKey(uint32_t keyCode, uint32_t modifiers, HotKeyID id) {
    if (!keySymbol(keyCode)) return {invalidRegistration, 0};
    // The server lets one client grab the same combination twice, so a duplicate has to be found
    // here.
    for (const auto& [ref, g] : grabs_)
        if (g.keyCode == keyCode && g.modifiers == modifiers) return {hotKeyExists, 0};
    Grab g{keyCode, modifiers, id, {}};
    if (!grab(g)) {
        // Another client holds it: release what we did get.
        ungrab(g);
        return {hotKeyExists, 0};
    }
    // References start at 1, which leaves 0 for failed registrations.
    const uint64_t ref = nextRef_++;
    grabs_.emplace(ref, std::move(g));
    return {noError, ref};
}

int32_t X11HotKeys::unregisterHotKey(uint64_t ref) {
    auto it = grabs_.find(ref);
    if (it == grabs_.end()) return invalidRegistration;
    ungrab(it->second);
    grabs_.erase(it);
    return noError;
}

void X11HotKeys::keyPressed(const void* event) {
    const auto* e = static_cast<const xcb_key_press_event_t*>(event);
    // The lock bits are removed to match any grabbed variant: 0x51 (Mod4, Shift, Num Lock) becomes
    // 0x41.
    const uint16_t state = e->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
    for (const auto& [ref, g] : grabs_) {
        if (modifierMask(g.modifiers) != state) continue;
        if (std::find(g.serverKeys.begin(), g.serverKeys.end(), e->detail) == g.serverKeys.end()) continue;
        if (handler_) handler_(HotKeyEvent{g.id});
        // Leaving at once means the list is not walked further after the handler, which may have
        // changed it.
        return;
    }
}

void X11HotKeys::mappingChanged(const void* event) {
    auto* e = const_cast<xcb_mapping_notify_event_t*>(static_cast<const xcb_mapping_notify_event_t*>(event));
    if (!symbols_) return;
    // The table must be refreshed first, because grab looks up the new key codes in it.
    xcb_refresh_keyboard_mapping(static_cast<xcb_key_symbols_t*>(symbols_), e);
    if (e->request != XCB_MAPPING_KEYBOARD && e->request != XCB_MAPPING_MODIFIER) return;
    for (auto& [ref, g] : grabs_) {
        // Release comes first, since grab clears the old codes and they could no longer be
        // released.
        ungrab(g);
        grab(g);
    }
}

} // namespace Platform::X11
