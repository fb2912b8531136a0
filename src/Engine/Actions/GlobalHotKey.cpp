#include "Engine/Actions/GlobalHotKey.h"

/// What the router hands a press to: the instance while it lives, and the loop it posts on.
struct GlobalHotKey::Router::Target {
    GlobalHotKey* hotKey;
    Platform::RunLoop& loop;
};

struct GlobalHotKey::Router::State {
    std::mutex lock;
    std::weak_ptr<Target> current;
};

GlobalHotKey::Router::Router(Platform::HotKeys& hotKeys)
    : hotKeys_(hotKeys), state_(std::make_shared<State>()) {}

void GlobalHotKey::Router::route(std::weak_ptr<Target> target) {
    {
        std::lock_guard guard(state_->lock);
        state_->current = std::move(target);
    }
    hotKeys_.installHandlerOnce([state = state_](const Platform::HotKeyEvent& event) -> int32_t {
        if (!event.id || event.id->signature != signature) return Platform::HotKeys::eventNotHandled;
        std::weak_ptr<Target> weak;
        {
            std::lock_guard guard(state->lock);
            weak = state->current;
        }
        if (auto target = weak.lock()) {
            target->loop.post([weak] {
                auto alive = weak.lock();
                if (!alive) return;
                if (auto hook = alive->hotKey->onPress) hook();
            });
        }
        return Platform::HotKeys::noError;
    });
}

GlobalHotKey::GlobalHotKey(Platform::RunLoop& loop, Router& router)
    : router_(router), hotKeys_(router.hotKeys()),
      self_(std::make_shared<Router::Target>(Router::Target{this, loop})) {}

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
    router_.route(self_);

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
