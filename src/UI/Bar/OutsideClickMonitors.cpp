/*
 * Watches pointer presses through two monitors and calls a hook for those outside one window. The
 * global monitor passes on each press it gets; the local one first drops presses in the window
 * itself and those the ignore hook claims. remove() ends both and lets install() work again.
 */
#include "UI/Bar/OutsideClickMonitors.h"

#include "Platform/PanelHost.h"
#include "Platform/Pointer.h"

void OutsideClickMonitors::install(Platform::Pointer* pointer, const Platform::PanelWindow& window,
                                   std::function<void()> outside,
                                   std::function<bool(const Platform::PointerEvent&)> ignore) {
    if (installed_ || !pointer) return;
    installed_ = true;
    global_ = pointer->addGlobalMonitor(Platform::PointerEventMasks::presses,
                                        [outside](const Platform::PointerEvent&) { outside(); });
    // Only the address is captured, so the window must outlive the local monitor; call remove()
    // before the window goes away.
    const Platform::PanelWindow* own = &window;
    local_ = pointer->addLocalMonitor(Platform::PointerEventMasks::presses,
                                      [own, outside, ignore](const Platform::PointerEvent& e) {
                                          if (e.windowNumber == own->windowNumber()) return;
                                          if (ignore && ignore(e)) return;
                                          outside();
                                      });
}

void OutsideClickMonitors::remove() {
    global_.reset();
    local_.reset();
    installed_ = false;
}
