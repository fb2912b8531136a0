#pragma once
#include <cstdint>
#include <unordered_map>

#include "Base/Lifetime.h"
#include "Platform/Accessibility.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"

namespace Platform {

/// Another desktop's Accessibility, with the main loop protected from apps that answer late or
/// never. Every request waits for its app, and one turn of the main loop may make many requests:
/// on the main thread the requests of one turn together wait at most `turnBudget` (each request's
/// timeout is cut to what is left, and once nothing is left they fail at once with
/// `cannotComplete`, as a timed-out request does), and an app that let a request time out is not
/// asked again for `quietSeconds`. Requests from other threads pass unchanged.
class BudgetedAccessibility final : public Accessibility {
  public:
    /// Seconds of waiting for other apps that one main-loop turn may spend.
    static constexpr double turnBudget = 0.15;
    /// Seconds an app that did not answer in time is left alone.
    static constexpr double quietSeconds = 5.0;

    BudgetedAccessibility(Accessibility& inner, RunLoop& loop, Clock& clock);

    bool isProcessTrusted() const override { return inner_.isProcessTrusted(); }
    AXElement applicationElement(int32_t pid) override { return inner_.applicationElement(pid); }
    AXError setMessagingTimeout(const AXElement& element, double seconds) override;
    AXResult copyAttribute(const AXElement& element, const std::string& attribute) override;
    AXMultiResult copyAttributes(const AXElement& element, const std::vector<std::string>& attributes,
                                 bool stopOnError) override;
    AXError setAttribute(const AXElement& element, const std::string& attribute,
                         const AXValue& value) override;
    AXError performAction(const AXElement& element, const std::string& action) override;
    bool hasWindowIDLookup() const override { return inner_.hasWindowIDLookup(); }
    AXWindowIDResult windowID(const AXElement& element) override { return inner_.windowID(element); }
    AXResult windowElement(const AXElement& app, uint32_t windowID) override;
    AXObserverResult createObserver(int32_t pid, AXObserver::Callback callback) override {
        return inner_.createObserver(pid, std::move(callback));
    }

  private:
    /// Runs `request` within the budget; answers its error, or `cannotComplete` without asking.
    template <class Request> AXError guarded(const AXElement& element, Request&& request);
    double requestedTimeout(const AXElement& element) const;

    Accessibility& inner_;
    RunLoop& loop_;
    Clock& clock_;
    // Main thread only.
    double spentThisTurn_ = 0;
    bool turnOpen_ = false;
    std::unordered_map<AXElement, double> timeouts_;
    std::unordered_map<int32_t, double> quietUntil_;
    Lifetime<BudgetedAccessibility> life_{this};
};

} // namespace Platform
