#include "Engine/Actions/GlobalHotKey.h"

namespace {

// The instance whose `onPress` a press calls: one per process, as the system's handler is.
std::weak_ptr<GlobalHotKey*>& current() {
    static std::weak_ptr<GlobalHotKey*> instance;
    return instance;
}

} // namespace

GlobalHotKey::GlobalHotKey(Platform::RunLoop& loop, Platform::HotKeys& hotKeys)
    : loop_(loop), hotKeys_(hotKeys), self_(std::make_shared<GlobalHotKey*>(this)) {}

GlobalHotKey::~GlobalHotKey() {
    unregister();
}

void GlobalHotKey::unregister() {
    if (ref_ != 0) hotKeys_.unregisterHotKey(ref_);
    ref_ = 0;
    combo_.reset();
}

bool GlobalHotKey::registerCombo(const KeyCombo& combo) {
    const auto result =
        hotKeys_.registerHotKey(combo.keyCode, combo.modifiers, Platform::HotKeyID{signature, hotKeyNumber});
    if (result.status != Platform::HotKeys::noError || result.ref == 0) return false;
    ref_ = result.ref;
    combo_ = combo;
    return true;
}

bool GlobalHotKey::set(std::optional<KeyCombo> combo) {
    if (!combo) {
        unregister();
        return true;
    }
    if (combo->problem()) return false;
    hotKeys_.installHandlerOnce(&GlobalHotKey::handlePress);
    current() = self_;

    if (combo_ == combo) {
        // The system would refuse the same combination twice, so it is given up first.
        unregister();
        return registerCombo(*combo);
    }
    // The new combination is registered before the old one is given up, so a refusal leaves
    // the working shortcut in place.
    const uint64_t oldRef = ref_;
    const auto oldCombo = combo_;
    if (!registerCombo(*combo)) {
        ref_ = oldRef;
        combo_ = oldCombo;
        return false;
    }
    if (oldRef != 0) hotKeys_.unregisterHotKey(oldRef);
    return true;
}

int32_t GlobalHotKey::handlePress(const Platform::HotKeyEvent& event) {
    if (!event.id || event.id->signature != signature) return Platform::HotKeys::eventNotHandled;
    if (auto instance = current().lock()) {
        GlobalHotKey* target = *instance;
        target->loop_.post([weak = std::weak_ptr<GlobalHotKey*>(instance)] {
            auto alive = weak.lock();
            if (!alive) return;
            if (auto hook = (*alive)->onPress) hook();
        });
    }
    return Platform::HotKeys::noError;
}
