#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Clock.h"
#include "Platform/RunLoop.h"

namespace Platform {

/// Timing curves of animations: the standard cubic Béziers, plus smoothstep (t² (3 − 2t)).
enum class Easing { linear, easeIn, easeOut, easeInEaseOut, standard, smoothstep };

/// Runs animations on the run loop, reading time from the clock, so tests drive them with the
/// virtual clock. All running animations share one repeating 60 Hz timer, which exists only while
/// at least one runs. Main thread only.
class Animator {
  public:
    /// Gets the eased fraction (0 … 1) of one frame.
    using Frame = std::function<void(double fraction)>;
    /// Gets true when the animation ran to its end, false when it was cancelled.
    using Completion = std::function<void(bool finished)>;

    /// One running animation. Copies share it; dropping a handle does not stop the animation.
    class Handle {
      public:
        Handle() = default;
        /// Stops it where it is, without another frame; its completion gets false.
        void cancel() const;
        /// Jumps to the end now: a last frame at 1, then the completion with true.
        void finish() const;
        /// Not yet finished or cancelled.
        bool isRunning() const;

      private:
        friend class Animator;
        struct State;
        explicit Handle(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };

    static constexpr double frameInterval = 1.0 / 60.0;

    Animator(RunLoop& loop, Clock& clock);
    ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    /// Starts an animation of `duration` seconds. Frames come on the timer's ticks with the eased
    /// fraction of the time passed; the tick at or after the end gives 1 and then the completion.
    /// A duration of 0 or less reaches its end on the first tick.
    Handle animate(double duration, Easing easing, Frame onFrame, Completion onComplete = {});

    /// How many animations run now.
    std::size_t runningCount() const;
    /// True while the frame timer exists.
    bool hasTimer() const;

    /// The eased fraction of `t` (limited to 0 … 1).
    static double ease(Easing easing, double t);

  private:
    struct Core;
    std::shared_ptr<Core> core_;
};

} // namespace Platform
