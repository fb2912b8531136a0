#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Engine/Rules/ClickAction.h"
#include "Engine/Rules/MinimizedRestore.h"
#include "Engine/Rules/NormalWindow.h"
#include "Model/EffectiveMode.h"
#include "Model/MultiWindowClick.h"
#include "Model/SecondClick.h"
#include "Settings/ClickRecord.h"

/// What a click on another app's running icon does, decided from one look at the desktop, and
/// the click record it leaves. The coordinator gathers the facts and carries the result out.
namespace ClickDecision {

/// Everything the decision reads, taken at the moment of the click.
struct Situation {
    std::vector<uint32_t> windowsHere; // the app's windows on the bar's display, front to back
    std::vector<uint32_t> appWindows;  // the app's windows on all displays, front to back
    std::vector<MinimizedRestore::Candidate> minimizedHere;
    bool inFullScreenHere = false; // its window sits in a full-screen Space of this display
    bool isPinned = false;         // the click came from a pinned slot
    bool isFrontmost = false;      // the app is the frontmost app
    EffectiveMode mode = EffectiveMode::normal;
    MultiWindowClick multiWindowClick = MultiWindowClick::mostRecent;
    SecondClick secondClick = SecondClick::sendBack;
    std::optional<ClickRecord> record;
    /// The normal on-screen windows now, front to back.
    std::vector<NormalWindow> normalWindows;
    /// Whether a process id is a running app that has not terminated.
    std::function<bool(int32_t pid)> isRunningApp;
};

struct Plan {
    enum class Step {
        execute, // carry out `action`
        reopen,  // a pinned app without windows here: reopen it as the workspace does
    };
    Step step = Step::execute;
    ClickAction action;
    bool operator==(const Plan&) const = default;
};

Plan decide(const Situation& s);

/// The record a carried-out `action` on app `clickedPID` leaves: after a raise or a restore, the
/// app that was frontmost just before (when another one) with its front normal window; none after
/// anything else or when there was no such app or window.
std::optional<ClickRecord> recordAfter(const ClickAction& action, int32_t clickedPID,
                                       std::optional<int32_t> frontmostBefore,
                                       const std::vector<NormalWindow>& normalWindowsBefore);

} // namespace ClickDecision
