/*
 * Keeps a list of registered key combinations and passes simulated presses to the installed
 * handlers. press looks up the combination that registerHotKey stored and hands on only its id, so
 * a handler is told which hot key fired through the id. Refusals come back as status codes.
 */
#include "Platform/Sim/SimHotKeys.h"

#include <algorithm>

namespace Platform::Sim {

HotKeys::Registration SimHotKeys::registerHotKey(uint32_t keyCode, uint32_t modifiers, HotKeyID id) {
    if (keyCode >= 128) return {invalidRegistration, 0};
    if (taken_.count({keyCode, modifiers}) || isRegistered(keyCode, modifiers)) return {hotKeyExists, 0};
    // Refs count up from 1 and are not reused, so an old ref cannot remove a later registration. A
    // refusal carries ref 0.
    const uint64_t ref = nextRef_++;
    registered_.push_back({ref, keyCode, modifiers, id});
    return {noError, ref};
}

int32_t SimHotKeys::unregisterHotKey(uint64_t ref) {
    auto it = std::find_if(registered_.begin(), registered_.end(), [&](auto& r) { return r.ref == ref; });
    if (it == registered_.end()) return invalidRegistration;
    registered_.erase(it);
    return noError;
}

// Changes taken_ alone: a combination already registered here stays registered and still answers
// press.
void SimHotKeys::setTakenByOtherApp(uint32_t keyCode, uint32_t modifiers, bool taken) {
    if (taken)
        taken_.insert({keyCode, modifiers});
    else
        taken_.erase({keyCode, modifiers});
}

bool SimHotKeys::isRegistered(uint32_t keyCode, uint32_t modifiers) const {
    return std::any_of(registered_.begin(), registered_.end(),
                       [&](auto& r) { return r.keyCode == keyCode && r.modifiers == modifiers; });
}

bool SimHotKeys::press(uint32_t keyCode, uint32_t modifiers) {
    auto it = std::find_if(registered_.begin(), registered_.end(),
                           [&](auto& r) { return r.keyCode == keyCode && r.modifiers == modifiers; });
    if (it == registered_.end()) return false;
    return dispatch(HotKeyEvent{it->id});
}

bool SimHotKeys::pressUnreadable() {
    return dispatch(HotKeyEvent{});
}

void SimHotKeys::installHandler(Handler handler) {
    handlers_.push_back(std::move(handler));
}

bool SimHotKeys::dispatch(const HotKeyEvent& event) {
    // Copied: a handler may install another while the press is dispatched.
    const auto handlers = handlers_;
    // An empty handler is skipped, and eventNotHandled passes the event to the next older one.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if (*it && (*it)(event) != eventNotHandled) return true;
    return false;
}

} // namespace Platform::Sim
