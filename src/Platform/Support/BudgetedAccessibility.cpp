/*
 * Limits how long the main thread waits for other apps' Accessibility answers. Attribute reads and
 * writes, actions and window look-ups go through one guard, which refuses a request, shortens its
 * timeout or lets it pass, then charges the time it took to the current turn. The guard relies on
 * the timeouts remembered by setMessagingTimeout to know what to cut and what to put back
 * afterwards.
 */
#include "Platform/Support/BudgetedAccessibility.h"

#include <algorithm>

namespace Platform {

BudgetedAccessibility::BudgetedAccessibility(Accessibility& inner, RunLoop& loop, Clock& clock)
    : inner_(inner), loop_(loop), clock_(clock) {}

// Only timeouts the inner object accepted are remembered, and only on the main thread, because the
// map has no lock.
AXError BudgetedAccessibility::setMessagingTimeout(const AXElement& element, double seconds) {
    const AXError error = inner_.setMessagingTimeout(element, seconds);
    if (error == AXError::success && loop_.isMainThread()) {
        // Elements of apps long gone would pile up; what is dropped falls back to the standard timeout.
        if (timeouts_.size() >= 512) timeouts_.clear();
        timeouts_[element] = seconds;
    }
    return error;
}

double BudgetedAccessibility::requestedTimeout(const AXElement& element) const {
    if (auto it = timeouts_.find(element); it != timeouts_.end()) return it->second;
    return messagingTimeout;
}

template <class Request> AXError BudgetedAccessibility::guarded(const AXElement& element, Request&& request) {
    if (!loop_.isMainThread()) return request();
    if (!turnOpen_) {
        // The next turn starts with the whole budget.
        turnOpen_ = true;
        // Posted once per turn, by its first guarded request. The weak reference lets the reset
        // run harmlessly after this object is gone.
        loop_.post([weak = life_.weak()] {
            if (auto* self = weak.get()) {
                self->spentThisTurn_ = 0;
                self->turnOpen_ = false;
            }
        });
    }
    const double start = clock_.uptime();
    // An app in its quiet time is refused before the budget is looked at, so it costs the turn
    // nothing.
    if (auto it = quietUntil_.find(element.pid); it != quietUntil_.end()) {
        if (start < it->second) return AXError::cannotComplete;
        quietUntil_.erase(it);
    }
    const double left = turnBudget - spentThisTurn_;
    // Less than a millisecond left is nothing left: no app answers in that time.
    if (left < 0.001) return AXError::cannotComplete;
    const double requested = requestedTimeout(element);
    const double allowed = std::min(requested, left);
    // With 0.12 s spent and a timeout of 1 s, 0.03 s is left: the inner timeout drops to 0.03 for
    // this request and returns to 1 afterwards. Calling the inner object directly keeps the
    // remembered value untouched.
    if (allowed < requested) inner_.setMessagingTimeout(element, allowed);
    const AXError error = request();
    if (allowed < requested) inner_.setMessagingTimeout(element, requested);
    const double waited = clock_.uptime() - start;
    spentThisTurn_ += waited;
    // Timed out: it kept the whole time it was given and answered nothing.
    if (error == AXError::cannotComplete && waited >= allowed * 0.95)
        quietUntil_[element.pid] = start + quietSeconds;
    return error;
}

AXResult BudgetedAccessibility::copyAttribute(const AXElement& element, const std::string& attribute) {
    AXResult result;
    const AXError error = guarded(element, [&] {
        result = inner_.copyAttribute(element, attribute);
        return result.error;
    });
    // After a refusal the lambda never ran and the result is still default-constructed, so the
    // guard's error is put in its place. After a real request both errors agree.
    if (error != result.error) return {error, {}};
    return result;
}

AXMultiResult BudgetedAccessibility::copyAttributes(const AXElement& element,
                                                    const std::vector<std::string>& attributes,
                                                    bool stopOnError) {
    AXMultiResult result;
    const AXError error = guarded(element, [&] {
        result = inner_.copyAttributes(element, attributes, stopOnError);
        return result.error;
    });
    if (error != result.error) return {error, {}};
    return result;
}

// The request is charged to the app element, so its pid decides the quiet time.
AXResult BudgetedAccessibility::windowElement(const AXElement& app, uint32_t windowID) {
    AXResult result;
    const AXError error = guarded(app, [&] {
        result = inner_.windowElement(app, windowID);
        return result.error;
    });
    if (error != result.error) return {error, {}};
    return result;
}

AXError BudgetedAccessibility::setAttribute(const AXElement& element, const std::string& attribute,
                                            const AXValue& value) {
    return guarded(element, [&] { return inner_.setAttribute(element, attribute, value); });
}

AXError BudgetedAccessibility::performAction(const AXElement& element, const std::string& action) {
    return guarded(element, [&] { return inner_.performAction(element, action); });
}

} // namespace Platform
