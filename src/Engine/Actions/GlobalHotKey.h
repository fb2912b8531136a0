#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "Model/KeyCombo.h"
#include "Platform/HotKeys.h"
#include "Platform/RunLoop.h"

/// The one system-wide shortcut that hides and shows all bars. Main thread only.
///
/// Presses reach the `onPress` of the instance that last tried to register a usable combination
/// over the same `Router`, always on a later turn of the main loop, never inside the system's
/// dispatch.
class GlobalHotKey {
  public:
    static constexpr uint32_t signature = Platform::fourCharCode("TVLN");
    static constexpr uint32_t hotKeyNumber = 1;

    /// Which instance hears the presses of one hot-key facility: the system's handler is installed
    /// once per facility, so every instance over it shares one router. The composition root makes
    /// it beside the facility; it must outlive the instances that use it.
    class Router {
      public:
        explicit Router(Platform::HotKeys& hotKeys);
        Router(const Router&) = delete;
        Router& operator=(const Router&) = delete;
        Platform::HotKeys& hotKeys() { return hotKeys_; }

      private:
        friend class GlobalHotKey;
        struct Target;
        /// Makes `target` the one that hears presses, installing the handler on first use.
        void route(std::weak_ptr<Target> target);

        Platform::HotKeys& hotKeys_;
        // Shared with the installed handler, which the facility keeps for good.
        struct State;
        std::shared_ptr<State> state_;
    };

    GlobalHotKey(Platform::RunLoop& loop, Router& router);
    /// Unregisters the hot key it holds.
    ~GlobalHotKey();
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    /// Replaces the registration. None clears it (true). A combination with a problem, or one the
    /// system refuses, answers false and leaves the combination registered before in place.
    bool set(std::optional<KeyCombo> combo);

    /// The registered combination, if any.
    std::optional<KeyCombo> combo() const { return combo_; }
    bool isRegistered() const { return ref_ != 0; }

    std::function<void()> onPress;

  private:
    void unregister();
    bool registerCombo(const KeyCombo& combo);

    Router& router_;
    Platform::HotKeys& hotKeys_;
    uint64_t ref_ = 0;
    std::optional<KeyCombo> combo_;
    std::shared_ptr<Router::Target> self_;
};
