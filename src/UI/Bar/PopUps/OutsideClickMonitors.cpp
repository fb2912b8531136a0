/*
 * Reports presses outside a pop-up through two monitors, one for other apps and one for our own
 * windows. Without a pointer, install does nothing; remove may be called repeatedly, and install
 * works again after it.
 */
#include "UI/Bar/PopUps/OutsideClickMonitors.h"

#include "Platform/PanelHost.h"
#include "Platform/Pointer.h"

void OutsideClickMonitors::install(Platform::Pointer* pointer, const Platform::PanelWindow& window,
                                   const std::function<void()>& outside,
                                   const std::function<bool(const Platform::PointerEvent&)>& ignore) {
    if (installed_ || !pointer) return;
    installed_ = true;
    // Kept as addresses, not copies, so a hook the owner assigns after install still takes effect,
    // and an empty one is skipped at the press.
    const auto* hook = &outside;
    const auto* exempt = &ignore;
    global_ = pointer->addGlobalMonitor(Platform::PointerEventMasks::presses,
                                        [hook](const Platform::PointerEvent&) {
                                            if (*hook) (*hook)();
                                        });
    const Platform::PanelWindow* own = &window;
    local_ = pointer->addLocalMonitor(Platform::PointerEventMasks::presses,
                                      [own, hook, exempt](const Platform::PointerEvent& e) {
                                          if (e.windowNumber == own->windowNumber()) return;
                                          if (*exempt && (*exempt)(e)) return;
                                          if (*hook) (*hook)();
                                      });
}

void OutsideClickMonitors::remove() {
    global_.reset();
    local_.reset();
    installed_ = false;
}
