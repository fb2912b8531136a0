/*
 * Raises or minimizes an app's windows through Accessibility elements matched to the window list.
 * A raise does one pass at once; if the app is not in front yet, it activates it and lets delayed
 * steps check, ask again and repeat the pass. Each click takes a new generation number for the
 * clicked app, and a delayed step goes on only while its number is still the latest.
 */
#include "Engine/Actions/WindowActivator.h"

#include "Engine/Sensing/AXWindowMatcher.h"

// An empty `isNormal` is replaced by one that answers false, because calling an empty
// std::function throws.
WindowActivator::WindowActivator(Platform::RunLoop& loop, Platform::Workspace& workspace,
                                 Platform::Accessibility& ax, std::function<bool()> isNormal)
    : loop_(loop), workspace_(workspace), ax_(ax),
      isNormal_(isNormal ? std::move(isNormal) : [] { return false; }) {}

WindowActivator::Elements WindowActivator::resolve(int32_t pid, const std::vector<WindowInfo>& windows) {
    std::vector<CGWindowDescriptor> descriptors;
    descriptors.reserve(windows.size());
    for (const auto& w : windows)
        descriptors.push_back({w.windowID, w.frame, w.title});
    const auto found = AXWindowMatcher::resolve(ax_, pid, descriptors);
    Elements elements;
    // Walks `windows` rather than the matches, so the elements keep the caller's order, which is
    // the order they are raised in.
    for (const auto& w : windows)
        if (auto it = found.find(w.windowID); it != found.end()) elements.push_back(it->second);
    return elements;
}

void WindowActivator::raisePass(const Elements& elements) {
    // Asked anew for each pass, since the mode may have changed between the click and a delayed
    // pass.
    if (!isNormal_()) return;
    for (const auto& element : elements) {
        ax_.performAction(element, Platform::AXName::raise);
        ax_.setAttribute(element, Platform::AXName::main, true);
    }
}

bool WindowActivator::isCurrent(int32_t pid, uint64_t generation) const {
    auto it = generations_.find(pid);
    return it != generations_.end() && it->second == generation;
}

void WindowActivator::raise(int32_t pid, const std::vector<WindowInfo>& windows,
                            std::shared_ptr<ClickOutcome> outcome) {
    // Taken before the mode is tested, so a strict-mode click also ends the follow-ups of an
    // earlier one.
    const uint64_t generation = nextGeneration(clickedApp(pid, outcome));
    if (!isNormal_()) {
        workspace_.activate(pid, Platform::ActivateOption::none);
        return;
    }
    const Elements elements = resolve(pid, windows);
    if (!windows.empty()) raisePass(elements);
    const auto front = workspace_.frontmostApplication();
    if (front && front->pid == pid) {
        // Already in front: the second pass runs right away and no follow-up is scheduled.
        raisePass(elements);
        return;
    }
    // The elements are captured by value because they are used after this call returned. Capturing
    // `this` relies on activate() running `done` only after its weak reference proved the object
    // alive.
    activate(pid, generation, std::move(outcome), [this, elements] { raisePass(elements); });
}

// Activates at 0 s, checks at 0.2 s, and if the app is still behind, asks through Accessibility
// and runs `done` 0.15 s later, at about 0.35 s.
void WindowActivator::activate(int32_t pid, uint64_t generation, std::shared_ptr<ClickOutcome> outcome,
                               std::function<void()> done) {
    workspace_.activate(pid, Platform::ActivateOption::none);
    const auto weak = life_.weak();
    const int32_t clicked = clickedApp(pid, outcome);
    loop_.postAfter(frontmostCheck, [weak, pid, clicked, generation, outcome, done] {
        auto* alive = weak.get();
        if (!alive) return;
        WindowActivator& self = *alive;
        if (!self.isCurrent(clicked, generation)) return; // a newer click on this app took over
        const auto front = self.workspace_.frontmostApplication();
        // In strict mode `done` is called too, but the raise pass then finds the mode changed and
        // does nothing.
        if ((front && front->pid == pid) || !self.isNormal_()) {
            done();
            return;
        }
        const auto app = self.ax_.applicationElement(pid);
        self.ax_.setMessagingTimeout(app, Platform::Accessibility::messagingTimeout);
        self.ax_.setAttribute(app, Platform::AXName::frontmost, true);
        // Liveness and generation are tested again, as another click or the object's end may fall
        // in this wait.
        self.loop_.postAfter(finalPass, [weak, clicked, generation, outcome, done] {
            auto* alive = weak.get();
            if (!alive || !alive->isCurrent(clicked, generation)) return;
            done();
        });
    });
}

void WindowActivator::minimize(int32_t pid, const std::vector<WindowInfo>& windows,
                               std::shared_ptr<ClickOutcome> outcome) {
    // A minimize is a newer click too: a pending raise of the same app must not undo it.
    nextGeneration(clickedApp(pid, outcome));
    // Comes after the new generation, so a strict-mode minimize still cancels a pending raise.
    if (!isNormal_()) return;
    for (const auto& element : resolve(pid, windows))
        ax_.setAttribute(element, Platform::AXName::minimized, true);
}
