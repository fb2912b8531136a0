#pragma once
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "Platform/HotKeys.h"

namespace Platform::Sim {

/// The simulated hot-key service: registrations by combination, combinations taken by other
/// apps, and key presses that reach the installed handlers as the system would dispatch them.
class SimHotKeys final : public HotKeys {
  public:
    using Combo = std::pair<uint32_t, uint32_t>; // key code, modifiers

    struct Registered {
        uint64_t ref = 0;
        uint32_t keyCode = 0;
        uint32_t modifiers = 0;
        HotKeyID id;
    };

    Registration registerHotKey(uint32_t keyCode, uint32_t modifiers, HotKeyID id) override;
    int32_t unregisterHotKey(uint64_t ref) override;

    /// Another app takes the combination (or gives it up), so registering it is refused.
    void setTakenByOtherApp(uint32_t keyCode, uint32_t modifiers, bool taken);
    /// The user presses keys. A registered combination is dispatched to the handlers, newest
    /// first, until one handles it; returns whether one did. Other presses go elsewhere: false.
    bool press(uint32_t keyCode, uint32_t modifiers);
    /// A press whose hot-key id cannot be read from the event; returns whether a handler took it.
    bool pressUnreadable();

    std::vector<Registered> registered() const { return registered_; }
    bool isRegistered(uint32_t keyCode, uint32_t modifiers) const;
    int handlerCount() const { return static_cast<int>(handlers_.size()); }

  protected:
    void installHandler(Handler handler) override;

  private:
    bool dispatch(const HotKeyEvent& event);

    std::vector<Handler> handlers_;
    std::vector<Registered> registered_;
    std::set<Combo> taken_;
    uint64_t nextRef_ = 1;
};

} // namespace Platform::Sim
