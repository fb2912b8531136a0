#pragma once
#include <cstdint>
#include <functional>
#include <optional>

namespace Platform {

/// Names one hot key of an app: a four-character signature and a number.
struct HotKeyID {
    uint32_t signature = 0;
    uint32_t id = 0;
    bool operator==(const HotKeyID&) const = default;
};

/// The four characters of a signature as one number, first character highest.
constexpr uint32_t fourCharCode(const char (&code)[5]) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

/// One hot-key press as a handler sees it; the id is absent when it cannot be read from the event.
struct HotKeyEvent {
    std::optional<HotKeyID> id;
};

/// System-wide hot keys of this app. Main thread only. Key codes and modifier bits are those
/// stored in `KeyCombo` (virtual key codes; Command 0x100, Shift 0x200, Option 0x800, Control 0x1000).
class HotKeys {
  public:
    /// Status codes the callers branch on.
    static constexpr int32_t noError = 0;
    /// A handler's answer for a press that is not its own, so that other handlers see it.
    static constexpr int32_t eventNotHandled = -9874;
    /// The combination is taken (by another app, or registered already).
    static constexpr int32_t hotKeyExists = -9878;
    static constexpr int32_t invalidRegistration = -9879;

    /// Sees each press and answers `noError` when it handled it, else `eventNotHandled`. Called
    /// on the main thread while the press is dispatched; it should answer at once.
    using Handler = std::function<int32_t(const HotKeyEvent&)>;

    struct Registration {
        int32_t status = noError;
        /// Identifies the registration; 0 when there is none.
        uint64_t ref = 0;
    };

    virtual ~HotKeys() = default;

    /// Installs `handler` the first time it is called on this facility and answers true; later
    /// calls install nothing and answer false. An installed handler is never removed.
    bool installHandlerOnce(Handler handler) {
        if (handlerInstalled_) return false;
        handlerInstalled_ = true;
        installHandler(std::move(handler));
        return true;
    }

    virtual Registration registerHotKey(uint32_t keyCode, uint32_t modifiers, HotKeyID id) = 0;
    virtual int32_t unregisterHotKey(uint64_t ref) = 0;

  protected:
    virtual void installHandler(Handler handler) = 0;

  private:
    bool handlerInstalled_ = false;
};

} // namespace Platform
