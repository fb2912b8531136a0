#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "Platform/HotKeys.h"

namespace Platform::X11 {

class X11Desktop;

/// Hot keys as key grabs on the root window. A stored key code names a key by its place on the
/// keyboard; one table maps it to a key symbol, and the current layout gives the server's key code.
/// Every combination is grabbed with each lock-modifier variant (Caps Lock, Num Lock), and grabbed
/// again when the keyboard mapping changes.
class X11HotKeys final : public HotKeys {
  public:
    explicit X11HotKeys(X11Desktop& desk);
    ~X11HotKeys() override;

    Registration registerHotKey(uint32_t keyCode, uint32_t modifiers, HotKeyID id) override;
    int32_t unregisterHotKey(uint64_t ref) override;

    void start();
    void stop();
    void keyPressed(const void* event);
    void mappingChanged(const void* event);

    /// The key symbol of a stored key code; none for a key the table does not know.
    static std::optional<uint32_t> keySymbol(uint32_t keyCode);
    /// The server's modifier mask for stored modifier bits.
    static uint16_t modifierMask(uint32_t modifiers);

  protected:
    void installHandler(Handler handler) override { handler_ = std::move(handler); }

  private:
    struct Grab {
        uint32_t keyCode = 0, modifiers = 0;
        HotKeyID id;
        std::vector<uint8_t> serverKeys;
    };
    /// Grabs the combination on every key code its symbol has now; false when one is taken.
    bool grab(Grab& g);
    void ungrab(const Grab& g);

    X11Desktop& desk_;
    Handler handler_;
    std::map<uint64_t, Grab> grabs_;
    uint64_t nextRef_ = 1;
    void* symbols_ = nullptr;
};

} // namespace Platform::X11
