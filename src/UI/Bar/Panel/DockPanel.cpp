/*
 * Builds and runs the window of one bar, and ties root-view events, model changes and screen or
 * desktop notices to the state kept in `State`. Content is placed by two values, the window's
 * frame and `contentOffset`, so code that changes the frame or `fullSize` has to place the content
 * again. Pop-ups are made on demand, closed together when the bar moves or its lists change
 * identity, and freed by a timer once they have stayed hidden. Callbacks that can outlive the
 * panel hold a weak handle on `alive`, which the destructor ends before anything else.
 */
#include "UI/Bar/Panel/DockPanel.h"

#include <algorithm>
#include <cmath>

#include "Engine/Bar/PopUpPlacement.h"
#include "Engine/Previews/PreviewCard.h"
#include "Model/BarPanelLayout.h"
#include "Platform/Clock.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Screens.h"
#include "Platform/Workspace.h"
#include "UI/Bar/Panel/BarRootView.h"
#include "UI/Bar/Panel/DockBarView.h"
#include "UI/Bar/Panel/DockPanelState.h"
#include "UI/Bar/Panel/DragGhostWindow.h"
#include "UI/Bar/PopUps/GlassBackgroundView.h"
#include "UI/Bar/PopUps/ItemListPanel.h"
#include "UI/Bar/PopUps/PopUpWindow.h"
#include "UI/Bar/PopUps/PreviewPanel.h"
#include "UI/Bar/PopUps/RecentAppsPanel.h"

DockPanel::State::State(DockPanel& self, DockPanelServices services) : self(self), services(services) {}
DockPanel::State::~State() = default;

// The order matters: `fullSize` is set first because `setContentOffset` sizes the content from it,
// and `makeWindow` must run before the follow steps and `setFrame`, which use the window and views
// it creates.
DockPanel::DockPanel(uint32_t displayID, std::string displayUUID, Rect frame, DockPanelServices services)
    : displayID_(displayID), displayUUID_(std::move(displayUUID)), model_(std::make_unique<BarModel>()),
      state_(std::make_unique<State>(*this, services)) {
    State& st = *state_;
    st.fullSize = frame.size();
    recentLimit = [] { return 8; };
    canPinApp = [](const BarApp& app) { return app.bundleURL.has_value() && !app.bundleURL->empty(); };
    trashItemCount = [] { return std::optional<int>(0); };

    st.makeWindow();
    st.followRootView();
    st.followModelLists();
    st.followWindowAndDesktop();
    st.window->setFrame(frame);
    setContentOffset({0, 0});
}

// The widgets nest as window, root, glass background, bar view. The bar view is a child of the
// background, so placing the background moves both.
void DockPanel::State::makeWindow() {
    Platform::PanelStyle style;
    style.level = PanelLevels::bar;
    style.title = "Tavrelin Bar";
    window = services.panels->makePanel(style);
    QWidget* top = window->widget();
    root = new BarRootView(top);
    PopUpWindow::fill(top, root);
    background = new GlassBackgroundView(GlassSurface::bar, 14, true, root);
    barView = new DockBarView(model(), background);
    // The attribute covers the background's children too, so presses over the bar view reach the
    // root view, where the pointer hooks are attached.
    background->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The window shows the bar's rounded glass and nothing around it (the panel may be larger than
    // the bar during a drag, or hold it clipped at a screen edge).
    background->onGeometryChanged = [s = this] { s->window->setShape(s->background->windowShape()); };
}

// The event hooks capture the raw `State` pointer but test the weak handle before using it, so an
// event that arrives after teardown began returns without touching freed state. An expired handle
// answers as if nothing was taken: false, or 0 for a drag operation.
void DockPanel::State::followRootView() {
    auto weak = alive.weak();
    State* s = this;
    root->windowFrame = [s] { return s->window->frame(); };
    root->onPointerEvent = [weak, s](const Platform::PointerEvent& e) {
        if (weak.expired()) return false;
        return s->sendEvent(e);
    };
    root->onHover = [weak, s](std::optional<Point> wp) {
        if (weak.expired()) return;
        if (!wp) {
            s->self.pointerLeft();
            return;
        }
        // The hover point is relative to the window and becomes a content point by taking off the
        // offset: with an offset of (0, -20), window point (50, 10) is content point (50, 30). The
        // window can be larger than the bar, so a point inside the window but outside `fullSize`
        // counts as having left.
        const Point local{wp->x - s->contentOffset.x, wp->y - s->contentOffset.y};
        if (Rect(Point{}, s->fullSize).contains(local))
            s->self.pointerMoved(local);
        else
            s->self.pointerLeft();
    };
    root->onDragOperation = [weak, s](const std::vector<std::string>& urls, Point wp) {
        if (weak.expired()) return 0;
        return s->dropOperation(urls, wp);
    };
    root->onDrop = [weak, s](const std::vector<std::string>& urls, Point wp) {
        if (weak.expired()) return false;
        return s->performDrop(urls, wp);
    };
    root->onDragEnded = [weak, s] {
        if (!weak.expired()) s->dropEnded();
    };
}

void DockPanel::State::followModelLists() {
    State* s = this;
    BarModel& m = model();
    // A write of the lists closes what shows them; an icon-only rewrite (a live icon ticking) keeps
    // an open list, so only the identities of the items count.
    auto appsKey = [](const std::vector<BarApp>& apps) {
        std::vector<std::pair<int32_t, std::optional<std::string>>> key;
        for (const auto& a : apps)
            key.emplace_back(a.pid, a.bundleID);
        return key;
    };
    // Members carry a tab prefix so that moving one out of its group changes the key. A group g
    // holding a and b gives g, tab-a, tab-b; with b taken out right after the group it gives g,
    // tab-a, b. Without the prefix both would read g, a, b and the change would go unnoticed.
    auto pinnedKey = [](const std::vector<PinnedBarApp>& pinned) {
        std::vector<std::string> key;
        for (const auto& p : pinned) {
            key.push_back(p.bundleID);
            for (const auto& member : p.members)
                key.push_back("\t" + member.bundleID);
        }
        return key;
    };
    // The last keys are shared between the observer and any copies of it, and start from the
    // present lists, so a first write that changes no identity closes nothing.
    auto lastApps = std::make_shared<decltype(appsKey(m.apps()))>(appsKey(m.apps()));
    auto lastPinned = std::make_shared<decltype(pinnedKey(m.pinned()))>(pinnedKey(m.pinned()));
    tokens.push_back(m.apps.observe([s, lastApps, appsKey](const std::vector<BarApp>& apps) {
        auto key = appsKey(apps);
        if (key == *lastApps) return;
        *lastApps = std::move(key);
        // The new key is stored before this check, so a change made during the drag is not
        // mistaken for a fresh one at the next write after it.
        if (s->openDrag && s->openDrag->started) return; // the drag's own live preview
        s->dismissOverlays();
    }));
    tokens.push_back(m.pinned.observe([s, lastPinned, pinnedKey](const std::vector<PinnedBarApp>& pinned) {
        auto key = pinnedKey(pinned);
        if (key == *lastPinned) return;
        *lastPinned = std::move(key);
        // Either kind of started drag holds off the closing here, while the open-apps observer
        // above looks only at the open-app drag.
        if ((s->pinnedDrag && s->pinnedDrag->started) || (s->openDrag && s->openDrag->started)) return;
        s->dismissOverlays();
    }));
    // No key is compared for the recents: any announced write closes the item list and the grid. A
    // preview stays open, as it is not closed here.
    tokens.push_back(m.recents.observe([s](const auto&) {
        s->self.closeList();
        s->self.hideRecentPanel();
    }));
}

// Pop-ups are placed once, from the bar's frame at the time they are shown, so a move or resize
// would leave them standing beside the old place. They are dismissed before `onWindowMoved` runs,
// so the hook finds them already closed. A missing notification source is skipped.
void DockPanel::State::followWindowAndDesktop() {
    auto weak = alive.weak();
    State* s = this;
    window->onMoved = [weak, s] {
        if (weak.expired()) return;
        s->dismissOverlays();
        if (s->self.onWindowMoved) s->self.onWindowMoved();
    };
    window->onResized = [weak, s] {
        if (weak.expired()) return;
        s->dismissOverlays();
        if (s->self.onWindowMoved) s->self.onWindowMoved();
    };
    if (services.workspaceCenter)
        tokens.push_back(services.workspaceCenter->observe(Platform::Workspace::activeSpaceDidChange, nullptr,
                                                           [weak, s](const auto&) {
                                                               if (!weak.expired()) s->dismissOverlays();
                                                           }));
    if (services.screens)
        tokens.push_back(services.screens->notificationCenter().observe(
            Platform::Screens::didChangeScreenParameters, nullptr, [weak, s](const auto&) {
                if (!weak.expired()) s->dismissOverlays();
            }));
}

// Ending `alive` first makes callbacks still pending return early. The pop-ups go before the bar's
// window, and the window's hooks are cleared before it is destroyed, so its teardown cannot call
// back into this panel. A slide still running is cancelled without its completion being called,
// unlike in `cancelSlide`.
DockPanel::~DockPanel() {
    State& st = *state_;
    st.alive.end();
    st.tokens.clear();
    st.slideAnimation.cancel();
    st.reorderAnimation.cancel();
    if (st.previewStorage) st.previewStorage->hide();
    if (st.recentStorage) st.recentStorage->hide();
    if (st.listStorage) st.listStorage->hide();
    if (st.ghostStorage) st.ghostStorage->hide();
    st.previewStorage.reset();
    st.recentStorage.reset();
    st.listStorage.reset();
    st.ghostStorage.reset();
    if (st.window) {
        st.window->onMoved = nullptr;
        st.window->onResized = nullptr;
    }
    st.window.reset();
}

Platform::PanelWindow& DockPanel::window() {
    return *state_->window;
}

// ---- Small accessors ----
BarEdge DockPanel::edge() const {
    return state_->edge;
}
void DockPanel::setEdge(BarEdge edge) {
    state_->edge = edge;
    if (model_->vertical() != isVertical(edge)) model_->vertical = isVertical(edge);
}
Size DockPanel::fullSize() const {
    return state_->fullSize;
}
void DockPanel::setFullSize(Size size) {
    state_->fullSize = size;
    // The content's top is worked out from its height, so the unchanged offset has to be applied
    // again for the new size.
    setContentOffset(state_->contentOffset);
}
Point DockPanel::contentOffset() const {
    return state_->contentOffset;
}
// The offset is the content's bottom left in the window, y up. With a window 60 high, content 80
// high and an offset of -20, the top is 60 + 20 - 80 = 0: the upper 60 show and the lowest 20 are
// cut off. The bar view stays at (0, 0) because it moves with its parent, the background.
void DockPanel::setContentOffset(Point offset) {
    State& st = *state_;
    st.contentOffset = offset;
    // Qt places children from the top left: the content's top edge is the window height less its top.
    const Rect f = st.window->frame();
    const double top = f.height - offset.y - st.fullSize.height;
    st.background->setGeometry(int(std::lround(offset.x)), int(std::lround(top)),
                               int(std::lround(st.fullSize.width)), int(std::lround(st.fullSize.height)));
    st.barView->setGeometry(0, 0, int(std::lround(st.fullSize.width)), int(std::lround(st.fullSize.height)));
}
Rect DockPanel::visibleFrame() const {
    return state_->visibleFrame();
}
Rect DockPanel::frame() const {
    return state_->window->frame();
}
void DockPanel::setFrame(Rect frame) {
    state_->window->setFrame(frame);
    setContentOffset(state_->contentOffset);
}
bool DockPanel::isVisible() const {
    return state_->window->isVisible();
}
double DockPanel::alpha() const {
    return state_->window->alpha();
}
void DockPanel::setAlpha(double alpha) {
    state_->window->setAlpha(alpha);
}
bool DockPanel::hasShadow() const {
    return state_->window->hasShadow();
}
void DockPanel::setHasShadow(bool shadow) {
    state_->window->setHasShadow(shadow);
}
bool DockPanel::isOnActiveDesktop() const {
    return state_->window->isOnActiveDesktop();
}
bool DockPanel::glassOn() const {
    return state_->glassOn;
}
bool DockPanel::isHiddenState() const {
    return state_->isHiddenState;
}
bool DockPanel::isMenuOpen() const {
    return state_->isMenuOpen;
}
std::optional<int> DockPanel::previewIconIndex() const {
    return state_->previewIconIndex;
}
std::optional<BarListKind> DockPanel::shownList() const {
    return state_->shownList;
}
DragRemoveState DockPanel::removeState() const {
    return state_->removeState;
}
bool DockPanel::pinnedDragStarted() const {
    return state_->pinnedDrag && state_->pinnedDrag->started;
}
bool DockPanel::openDragStarted() const {
    return state_->openDrag && state_->openDrag->started;
}
bool DockPanel::listDragActive() const {
    return state_->listDrag.has_value();
}

void DockPanel::setGlass(bool on) {
    State& st = *state_;
    st.background->setGlass(on);
    st.glassOn = on;
    // Going through the storage pointers touches only pop-ups that exist, so switching the look
    // creates no window.
    if (st.previewStorage) st.previewStorage->setGlass(on);
    if (st.recentStorage) st.recentStorage->background().setGlass(on);
    if (st.listStorage) st.listStorage->background().setGlass(on);
}

void DockPanel::setHiddenState(bool hidden) {
    State& st = *state_;
    if (hidden == st.isHiddenState) return;
    // The flag is set before the pop-ups close, so hooks run by the closing already see a hidden
    // bar, for which `iconIndex` and `listKind` return nothing. Coming back into view reopens
    // nothing and does not restore the shadow.
    st.isHiddenState = hidden;
    if (!hidden) return;
    closePreview();
    closeList();
    hideRecentPanel();
    if (st.window->hasShadow()) st.window->setHasShadow(false);
}

// ---- Slide ----
void DockPanel::slide(const BarPanelLayout& layout, double duration, std::function<void(bool)> completion) {
    cancelSlide();
    State& st = *state_;
    const Rect start = st.window->frame();
    const Point startOffset = st.contentOffset;
    st.slideCompletion = std::move(completion);
    auto weak = st.alive.weak();
    const BarPanelLayout target = layout;
    st.slideAnimation = st.services.animator->animate(
        duration, Platform::Easing::smoothstep,
        [this, weak, start, startOffset, target](double e) {
            if (weak.expired()) return;
            if (e >= 1) return; // the completion lands it exactly
            // Frame and offset are mixed with the same eased fraction, so window and content stay
            // in step: from y 0 to y -60, a fraction of 0.5 gives -30.
            auto mix = [e](double a, double b) { return a + (b - a) * e; };
            const Rect& t = target.panelFrame;
            state_->window->setFrame({mix(start.x, t.x), mix(start.y, t.y), mix(start.width, t.width),
                                      mix(start.height, t.height)});
            setContentOffset(
                {mix(startOffset.x, target.contentOffset.x), mix(startOffset.y, target.contentOffset.y)});
        },
        [this, weak, target](bool finished) {
            if (weak.expired() || !finished) return;
            State& s = *state_;
            // The completion is moved out and cleared before it runs, and runs last. It may
            // therefore start another slide without `cancelSlide` reporting false to a slide that
            // has already finished.
            auto done = std::move(s.slideCompletion);
            s.slideCompletion = nullptr;
            s.window->setFrame(target.panelFrame);
            setContentOffset(target.contentOffset);
            if (s.window->hasShadow()) s.window->setHasShadow(false);
            if (done) done(true);
        });
}

// Leaves the window where the last step put it. The completion is taken out before the animation
// is cancelled and called once at the end, so it may safely start a new slide; with nothing
// running and no completion waiting, the call does nothing.
void DockPanel::cancelSlide() {
    State& st = *state_;
    if (!st.slideAnimation.isRunning() && !st.slideCompletion) return;
    auto done = std::move(st.slideCompletion);
    st.slideCompletion = nullptr;
    st.slideAnimation.cancel();
    if (done) done(false);
}

bool DockPanel::isSliding() const {
    return state_->slideAnimation.isRunning();
}

bool DockPanel::isMovedByPointer() const {
    return state_->barMoving;
}

// ---- Ordering and teardown ----
void DockPanel::orderFrontRegardless() {
    // Showing the panel takes back the mark that `close` sets.
    state_->closed = false;
    state_->window->orderFront();
}

// Gestures end first, then the pop-ups, then the window goes. Cancelling the move timer and
// clearing both move flags keeps a press on the bar's empty space from carrying on after the panel
// has left the screen.
void DockPanel::orderOut() {
    State& st = *state_;
    st.barMoveTimer.cancel();
    st.barMovePressActive = false;
    st.barMoving = false;
    st.cancelPinnedDrag(false);
    if (st.openDrag) {
        // Read before the abandon clears them, so the lists come back as they were before the drag.
        const bool started = st.openDrag->started;
        const State::Lists before = st.openBefore;
        st.abandonOpenPress();
        // Only a drag that had started puts the saved lists back; a press that never became a drag
        // is just abandoned.
        if (started) {
            st.restore(before);
            st.endOpenDragVisuals();
        }
    }
    closePreview();
    closeList();
    hideRecentPanel();
    if (st.ghostStorage) st.ghostStorage->hide();
    st.window->orderOut();
}

void DockPanel::close() {
    orderOut();
    state_->closed = true;
}

// ---- State helpers ----
double DockPanel::State::now() const {
    return services.clock->uptime();
}

// While the window slides or is clipped, its frame differs from the resting place. Preferring
// `settledFrame` keeps pop-ups and slot centres tied to where the bar rests.
Rect DockPanel::State::barFrame() const {
    return self.settledFrame ? *self.settledFrame : window->frame();
}

Rect DockPanel::State::visibleFrame() const {
    if (services.screens)
        for (const auto& screen : services.screens->screens())
            if (screen.displayID && *screen.displayID == self.displayID()) return screen.visibleFrame;
    return barFrame();
}

double DockPanel::State::screenScale() const {
    if (services.screens)
        for (const auto& screen : services.screens->screens())
            if (screen.displayID && *screen.displayID == self.displayID()) return screen.scale;
    return 2.0;
}

std::vector<Rect> DockPanel::State::screenFrames() const {
    std::vector<Rect> frames;
    if (services.screens)
        for (const auto& screen : services.screens->screens())
            frames.push_back(screen.frame);
    return frames;
}

// Uses the window's real frame, not `settledFrame`, because the pointer meets the bar where it is
// drawn now. With the window at (100, 0) and an offset of (0, -20), screen point (150, 10) becomes
// (50, 30).
Point DockPanel::State::contentPoint(Point screen) const {
    const Rect f = window->frame();
    return {screen.x - f.x - contentOffset.x, screen.y - f.y - contentOffset.y};
}

void DockPanel::State::placePopUp(Platform::PanelWindow& popUp, Size size, Point anchor) {
    // The frame is set before ordering front, so the pop-up does not appear at its previous place
    // first.
    popUp.setFrame(PopUpPlacement::frame(size, anchor, edge, barFrame(), visibleFrame()));
    popUp.orderFront();
}

void DockPanel::State::dismissOverlays() {
    self.closePreview();
    self.closeList();
    self.hideRecentPanel();
}

std::optional<int> DockPanel::State::trashSlot() const {
    const BarModel& m = self.model();
    const auto tail = m.tailItems();
    // Slots run through the pinned items, the open apps and then the tail, so a tail index is
    // shifted by the first two counts: with 3 pinned slots and 4 apps, a Trash at tail index 1 is
    // slot 8.
    for (size_t t = 0; t < tail.size(); ++t)
        if (tail[t].kind == TailItem::Kind::accessory && tail[t].accessory.kind == BarAccessory::Kind::trash)
            return m.pinnedSlotCount() + int(m.apps().size()) + int(t);
    return std::nullopt;
}

// Made on first use and registered for release like the other pop-ups, so the reference must not
// be kept: a later sweep may free the ghost while it is hidden. The screen frames are passed as a
// function and so are read when asked for, not fixed at creation.
DragGhostWindow& DockPanel::State::ghost() {
    if (!ghostStorage) {
        ghostStorage = std::make_unique<DragGhostWindow>(*services.panels, *services.animator,
                                                         [this] { return screenFrames(); });
        popUpMade(popUpsSeen.ghost);
    }
    return *ghostStorage;
}

void DockPanel::State::popUpMade(double& seen) {
    seen = now();
    // One timer serves all pop-ups. A sweep already due is left alone, since it sets the next one
    // for whichever pop-up is due first.
    if (popUpReleaseTimer.isActive()) return;
    auto w = alive.weak();
    popUpReleaseTimer = services.loop->postAfter(popUpReleaseDelay, [this, w] {
        if (w.expired()) return;
        popUpReleaseTimer = {};
        releaseHiddenPopUps();
    });
}

// Hidden time is measured from the last stamp, not from the moment of hiding. A pop-up seen open
// by the sweep at 130 s and closed at 135 s goes at the 160 s sweep if nothing else stamps it in
// between, as 160 - 130 reaches the delay of 30.
void DockPanel::State::releaseHiddenPopUps() {
    const double t = now();
    // A pop-up shown now counts as seen now; one hidden long enough goes, with its window.
    auto settle = [t](auto& storage, double& seen, bool shown) {
        if (!storage) return;
        if (shown)
            seen = t;
        else if (t - seen >= popUpReleaseDelay)
            storage.reset();
    };
    settle(previewStorage, popUpsSeen.preview,
           previewIconIndex.has_value() || (previewStorage && previewStorage->window().isVisible()));
    settle(recentStorage, popUpsSeen.recent, recentStorage && recentStorage->isOpen);
    // A running row drag or a remembered `shownList` also counts as shown, so the list panel is
    // not freed in the middle of a drag that started from it.
    settle(listStorage, popUpsSeen.list, (listStorage && listStorage->isOpen) || shownList || listDrag);
    settle(ghostStorage, popUpsSeen.ghost, ghostStorage && ghostStorage->isShown());
    // With nothing left no timer is set; `popUpMade` starts the next round.
    if (!previewStorage && !recentStorage && !listStorage && !ghostStorage) return;
    // The next look comes when the oldest of those left could first go.
    double next = popUpReleaseDelay;
    auto due = [&](const auto& storage, double seen) {
        // A pop-up last seen 20 s ago is due in 10 s. The floor of 0.01 keeps rounding from
        // producing a zero or negative wait.
        if (storage) next = std::min(next, std::max(seen + popUpReleaseDelay - t, 0.01));
    };
    due(previewStorage, popUpsSeen.preview);
    due(recentStorage, popUpsSeen.recent);
    due(listStorage, popUpsSeen.list);
    due(ghostStorage, popUpsSeen.ghost);
    auto w = alive.weak();
    popUpReleaseTimer = services.loop->postAfter(next, [this, w] {
        if (w.expired()) return;
        popUpReleaseTimer = {};
        releaseHiddenPopUps();
    });
}

// The pointer leads into the preview panel's own content, so use it at once: it does not outlive
// the panel, which a sweep may free after hiding.
const PreviewContent* DockPanel::shownPreviewContent() const {
    const State& st = *state_;
    if (!st.previewStorage || !st.previewStorage->content()) return nullptr;
    return &*st.previewStorage->content();
}

int DockPanel::popUpCount() const {
    const State& st = *state_;
    return int(bool(st.previewStorage)) + int(bool(st.recentStorage)) + int(bool(st.listStorage)) +
           int(bool(st.ghostStorage));
}

// ---- Geometry ----
std::optional<int> DockPanel::iconIndex(Point local) const {
    if (state_->isHiddenState) return std::nullopt;
    const BarModel& m = *model_;
    return BarLayout::iconIndex(local, state_->fullSize, isVertical(state_->edge), int(m.apps().size()),
                                m.pinnedSlotCount(), m.iconSize(), int(m.tailItems().size()));
}

// Each slot takes the icon plus 8, after a margin of 8, and each separator before it adds 5. With
// icons of 48, 3 pinned, 2 open and 1 tail item, slot 4 has one separator before it: 8 + 4 × 56 +
// 5 + 24 = 261 along the bar.
Point DockPanel::slotCenterOnScreen(int slot) const {
    const BarModel& m = *model_;
    const int P = std::max(m.pinnedSlotCount(), 0), A = int(m.apps().size()), T = int(m.tailItems().size());
    const double s = m.iconSize();
    int separators = 0;
    if (slot < 0 || slot >= P + A + T) {
        // A slot outside the range counts all the separators, so the index just past the last icon
        // gives the place where one more icon would follow.
        separators = BarLayout::separatorCount(A, P, T);
    } else {
        const int section = slot < P ? 0 : slot < P + A ? 1 : 2;
        const int counts[3] = {P, A, T};
        // An empty section adds no separator: with nothing pinned, the first open app has none
        // before it.
        for (int k = 0; k < section; ++k)
            if (counts[k] > 0) ++separators;
    }
    const double o = 8 + slot * (s + 8) + 5 * separators + s / 2;
    const Rect bar = state_->barFrame();
    if (!isVertical(state_->edge)) return {bar.minX() + o, bar.midY()};
    // Slots on a vertical bar run from the top down while y points up, so the distance is taken
    // off the top edge.
    return {bar.midX(), bar.minY() + bar.height - o};
}

std::optional<BarListKind> DockPanel::listKind(std::optional<int> slotIndex) const {
    if (!slotIndex || state_->isHiddenState) return std::nullopt;
    const auto what = model_->slot(*slotIndex);
    if (!what) return std::nullopt;
    if (what->kind == BarLayout::Slot::Kind::pinned) {
        const PinnedBarApp& item = model_->pinned()[size_t(what->index)];
        // `groupID` only tells a group from a plain app. The list is identified by the item's
        // `bundleID`, the same value `slot` searches for, so the two functions must keep using the
        // same field.
        if (item.groupID) return BarListKind::group(item.bundleID);
        return std::nullopt;
    }
    if (const auto acc = model_->accessory(*slotIndex)) {
        if (acc->kind == BarAccessory::Kind::folder) return BarListKind::folder(acc->path);
        if (acc->kind == BarAccessory::Kind::shortcuts) return BarListKind::shortcuts();
    }
    return std::nullopt;
}

// The inverse of `listKind`, searched afresh in the current lists, so it returns none once the
// group, folder or shortcuts item has gone. A pinned index is already the slot, as that section
// comes first; a tail index has the pinned and open counts added.
std::optional<int> DockPanel::slot(const BarListKind& kind) const {
    const BarModel& m = *model_;
    if (kind.kind == BarListKind::Kind::group) {
        const auto& pinned = m.pinned();
        for (size_t i = 0; i < pinned.size(); ++i)
            if (pinned[i].bundleID == kind.text) return int(i);
        return std::nullopt;
    }
    const auto tail = m.tailItems();
    for (size_t t = 0; t < tail.size(); ++t) {
        if (tail[t].kind != TailItem::Kind::accessory) continue;
        const BarAccessory& a = tail[t].accessory;
        const bool match = kind.kind == BarListKind::Kind::folder
                               ? (a.kind == BarAccessory::Kind::folder && a.path == kind.text)
                               : a.kind == BarAccessory::Kind::shortcuts;
        if (match) return m.pinnedSlotCount() + int(m.apps().size()) + int(t);
    }
    return std::nullopt;
}

// The stack, when there is one, takes the first tail slot: with 3 pinned slots and 4 open apps
// that is slot 7. An absent slot gives false.
bool DockPanel::isStackSlot(std::optional<int> slotIndex) const {
    return slotIndex && model_->hasStack() &&
           *slotIndex == int(model_->apps().size()) + model_->pinnedSlotCount();
}
