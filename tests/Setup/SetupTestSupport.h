#pragma once
// What the setup tests share: a domain that counts writes per key, and bar actions that record
// what setup asked of the bars over a list of displays of their own.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Support/MemoryDefaults.h"
#include "Setup/SetupBarActions.h"

namespace SetupTestSupport {

/// Counts writes per key, so a test tells "wrote the same value" from "wrote nothing".
class KeyCountingDefaults final : public Platform::MemoryDefaults {
  public:
    using MemoryDefaults::MemoryDefaults;
    void set(const std::string& key, Platform::PlistValue value) override {
        ++writes[key];
        MemoryDefaults::set(key, std::move(value));
    }
    int total() const {
        int n = 0;
        for (const auto& [k, v] : writes)
            n += v;
        return n;
    }
    std::map<std::string, int> writes;
};

inline std::shared_ptr<KeyCountingDefaults> makeDefaults(Platform::PlistValue::Dictionary initial = {}) {
    return std::make_shared<KeyCountingDefaults>("", std::move(initial));
}

/// Bars as setup sees them: displays with positions that the actions really move.
struct RecordingBars {
    std::vector<SetupDisplay> list;
    std::vector<std::string> calls;
    bool samplesVisible = false;

    SetupBarActions actions() {
        SetupBarActions a;
        a.currentPosition = [this] {
            calls.push_back("currentPosition");
            return list.empty() ? SnapPosition{} : list.front().position;
        };
        a.setPosition = [this](const SnapPosition& p) {
            calls.push_back("setPosition");
            for (auto& d : list)
                d.position = p;
        };
        a.displays = [this] {
            calls.push_back("displays");
            return list;
        };
        a.setDisplayPosition = [this](uint32_t id, const SnapPosition& p) {
            calls.push_back("setDisplayPosition " + std::to_string(id));
            for (auto& d : list)
                if (d.id == id) d.position = p;
        };
        a.showBarOnMainChanged = [this] { calls.push_back("showBarOnMainChanged"); };
        a.applyLook = [this] { calls.push_back("applyLook"); };
        a.setSampleBarsVisible = [this](bool on) {
            calls.push_back(on ? "samples on" : "samples off");
            samplesVisible = on;
        };
        return a;
    }
    /// The calls since the last take, other than the reads.
    std::vector<std::string> takeActions() {
        std::vector<std::string> out;
        for (auto& c : calls)
            if (c != "displays" && c != "currentPosition") out.push_back(c);
        calls.clear();
        return out;
    }
};

} // namespace SetupTestSupport
