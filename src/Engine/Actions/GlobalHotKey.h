#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Model/KeyCombo.h"
#include "Platform/HotKeys.h"
#include "Platform/RunLoop.h"

/// The one system-wide shortcut that hides and shows all bars. Main thread only.
///
/// Presses reach the `onPress` of the instance that last tried to register a usable combination,
/// always on a later turn of the main loop, never inside the system's dispatch.
class GlobalHotKey {
  public:
    static constexpr uint32_t signature = Platform::fourCharCode("TVLN");
    static constexpr uint32_t hotKeyNumber = 1;

    GlobalHotKey(Platform::RunLoop& loop, Platform::HotKeys& hotKeys);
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
    static int32_t handlePress(const Platform::HotKeyEvent& event);

    Platform::RunLoop& loop_;
    Platform::HotKeys& hotKeys_;
    uint64_t ref_ = 0;
    std::optional<KeyCombo> combo_;
    std::shared_ptr<GlobalHotKey*> self_;
};
