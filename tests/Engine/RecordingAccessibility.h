/*
 * Sits between a component and another Accessibility object. Requests about an element, and the
 * creation of an observer, go through note() first and are then forwarded, with the inner answer
 * returned unchanged. The entries gather in calls in the order the requests were made, and
 * effects() filters them by the text prefix the forwarding methods wrote. The trust check, the
 * application element lookup and the window id capability query are forwarded without an entry.
 * The inner object and the clock are held by reference, so both must outlive the recorder.
 */
#pragma once
// Passes every Accessibility request on and notes it, with the time it was made, so tests can
// see which requests a component made and when.
#include <string>
#include <vector>

#include "Platform/Accessibility.h"
#include "Platform/Clock.h"

class RecordingAccessibility final : public Platform::Accessibility {
  public:
    struct Call {
        double at; // uptime
        // The kind of request, with the attribute or action name added for single reads, sets and
        // actions. effects() matches on its start, so the two wordings must change together.
        std::string what;
        Platform::AXElement element;
    };

    RecordingAccessibility(Platform::Accessibility& inner, const Platform::Clock& clock)
        : inner_(inner), clock_(clock) {}

    std::vector<Call> calls;
    /// The calls that change something or perform an action ("set AXMain", "action AXRaise").
    std::vector<Call> effects() const {
        std::vector<Call> out;
        // rfind with position 0 can match only at the start of the text, so "set AXMain" is kept
        // while "read AXMain" and "timeout" are dropped.
        for (const auto& c : calls)
            if (c.what.rfind("set ", 0) == 0 || c.what.rfind("action ", 0) == 0) out.push_back(c);
        return out;
    }

    bool isProcessTrusted() const override { return inner_.isProcessTrusted(); }
    Platform::AXElement applicationElement(int32_t pid) override { return inner_.applicationElement(pid); }
    Platform::AXError setMessagingTimeout(const Platform::AXElement& e, double s) override {
        // Noted before forwarding, so the entry exists whatever the inner call returns and its
        // time excludes the time spent there.
        note("timeout", e);
        return inner_.setMessagingTimeout(e, s);
    }
    Platform::AXResult copyAttribute(const Platform::AXElement& e, const std::string& a) override {
        note("read " + a, e);
        return inner_.copyAttribute(e, a);
    }
    Platform::AXMultiResult copyAttributes(const Platform::AXElement& e, const std::vector<std::string>& a,
                                           bool stop) override {
        // A batch leaves one entry, without the attribute names.
        note("read several", e);
        return inner_.copyAttributes(e, a, stop);
    }
    Platform::AXError setAttribute(const Platform::AXElement& e, const std::string& a,
                                   const Platform::AXValue& v) override {
        note("set " + a, e);
        return inner_.setAttribute(e, a, v);
    }
    Platform::AXError performAction(const Platform::AXElement& e, const std::string& a) override {
        note("action " + a, e);
        return inner_.performAction(e, a);
    }
    bool hasWindowIDLookup() const override { return inner_.hasWindowIDLookup(); }
    Platform::AXWindowIDResult windowID(const Platform::AXElement& e) override {
        note("window id", e);
        return inner_.windowID(e);
    }
    Platform::AXResult windowElement(const Platform::AXElement& app, uint32_t windowID) override {
        note("window element", app);
        return inner_.windowElement(app, windowID);
    }
    Platform::AXObserverResult createObserver(int32_t pid, Platform::AXObserver::Callback cb) override {
        // No element is passed in here, so one is built from the process id to keep the entry
        // traceable to its process.
        note("observer", {pid, 0});
        return inner_.createObserver(pid, std::move(cb));
    }

  private:
    void note(std::string what, const Platform::AXElement& e) {
        calls.push_back({clock_.uptime(), std::move(what), e});
    }
    Platform::Accessibility& inner_;
    const Platform::Clock& clock_;
};
