#include "Platform/Support/Animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Platform {

struct Animator::Core {
    Core(RunLoop& l, Clock& c) : loop(l), clock(c) {}
    RunLoop& loop;
    Clock& clock;
    std::vector<std::shared_ptr<Handle::State>> running;
    Cancellable timer;
    bool alive = true;

    void dropFinished();
    static void tick(const std::shared_ptr<Core>& core);
};

struct Animator::Handle::State {
    std::weak_ptr<Core> core;
    double start = 0;
    double duration = 0;
    Easing easing = Easing::linear;
    Frame onFrame;
    Completion onComplete;
    bool done = false;

    /// Marks it done and hands out the completion, so that it runs at most once.
    Completion end() {
        done = true;
        onFrame = nullptr;
        return std::exchange(onComplete, nullptr);
    }
};

void Animator::Core::dropFinished() {
    std::erase_if(running, [](const auto& s) { return s->done; });
    // The timer goes with the last animation, so nothing runs while nothing moves.
    if (running.empty() && timer.isValid()) {
        timer.cancel();
        timer = Cancellable{};
    }
}

void Animator::Core::tick(const std::shared_ptr<Core>& core) {
    const double now = core->clock.uptime();
    // Frames may start or cancel animations, or destroy the animator: walk a copy.
    const auto batch = core->running;
    for (const auto& s : batch) {
        if (s->done) continue;
        const double t = s->duration > 0 ? std::clamp((now - s->start) / s->duration, 0.0, 1.0) : 1.0;
        // Ticks land on the end time give or take rounding; that tick is the last one.
        if (t >= 1.0 - 1e-9) {
            auto frame = s->onFrame;
            auto completion = s->end();
            if (frame) frame(1.0);
            if (completion) completion(true);
        } else if (s->onFrame) {
            auto frame = s->onFrame;
            frame(Animator::ease(s->easing, t));
        }
        if (!core->alive) return;
    }
    core->dropFinished();
}

void Animator::Handle::cancel() const {
    if (!state_ || state_->done) return;
    auto completion = state_->end();
    if (auto core = state_->core.lock()) core->dropFinished();
    if (completion) completion(false);
}

void Animator::Handle::finish() const {
    if (!state_ || state_->done) return;
    auto frame = state_->onFrame;
    auto completion = state_->end();
    if (auto core = state_->core.lock()) core->dropFinished();
    if (frame) frame(1.0);
    if (completion) completion(true);
}

bool Animator::Handle::isRunning() const {
    return state_ && !state_->done;
}

Animator::Animator(RunLoop& loop, Clock& clock) : core_(std::make_shared<Core>(loop, clock)) {}

Animator::~Animator() {
    core_->alive = false;
    core_->timer.cancel();
    // Animations end silently with their owner; their handles report them as no longer running.
    for (auto& s : core_->running)
        s->end();
    core_->running.clear();
}

Animator::Handle Animator::animate(double duration, Easing easing, Frame onFrame, Completion onComplete) {
    auto state = std::make_shared<Handle::State>();
    state->core = core_;
    state->start = core_->clock.uptime();
    state->duration = std::isfinite(duration) ? duration : 0;
    state->easing = easing;
    state->onFrame = std::move(onFrame);
    state->onComplete = std::move(onComplete);
    core_->running.push_back(state);
    if (!core_->timer.isValid()) {
        std::weak_ptr<Core> weak = core_;
        core_->timer = core_->loop.timer(frameInterval, 0, true, [weak] {
            if (auto core = weak.lock(); core && core->alive) Core::tick(core);
        });
    }
    return Handle(state);
}

std::size_t Animator::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(core_->running.begin(), core_->running.end(), [](const auto& s) { return !s->done; }));
}

bool Animator::hasTimer() const {
    return core_->timer.isValid() && !core_->timer.isCancelled();
}

namespace {
/// y of the cubic Bézier from (0,0) to (1,1) with control points (x1,y1), (x2,y2) at x = t.
double animatorCubicBezier(double x1, double y1, double x2, double y2, double t) {
    auto coord = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    // x(s) is monotonic for control x in [0,1]: bisect for the s giving x = t.
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (coord(x1, x2, s) < t)
            lo = s;
        else
            hi = s;
    }
    return coord(y1, y2, s);
}
} // namespace

double Animator::ease(Easing easing, double t) {
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (easing) {
    case Easing::linear:
        return t;
    case Easing::easeIn:
        return animatorCubicBezier(0.42, 0, 1, 1, t);
    case Easing::easeOut:
        return animatorCubicBezier(0, 0, 0.58, 1, t);
    case Easing::easeInEaseOut:
        return animatorCubicBezier(0.42, 0, 0.58, 1, t);
    case Easing::standard:
        return animatorCubicBezier(0.25, 0.1, 0.25, 1, t);
    case Easing::smoothstep:
        return t * t * (3 - 2 * t);
    }
    return t;
}

} // namespace Platform
