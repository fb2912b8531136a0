#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "X11Session.h"

// How a test asks the window manager or another client of the private session for a change.
namespace X11Test {

/// How long a step waits for the answer to one request before it asks again.
inline constexpr std::chrono::seconds askAgainAfter{1};

/// What a step that shows another desktop needs the window manager to publish first.
inline const std::vector<std::string> desktopProperties{"_NET_NUMBER_OF_DESKTOPS", "_NET_CURRENT_DESKTOP"};

/// Whether the window manager manages the root of the private server: `_NET_SUPPORTING_WM_CHECK`
/// names a window that names itself, and each root property of `needs` is set.
bool managesRoot(const std::vector<std::string>& needs);

/// The first value of the 32-bit `property` of `window` (the root when 0), read anew from the
/// server; none when it is not set.
std::optional<uint32_t> cardinalOf(uint32_t window, const std::string& property);

/// One test step that asks the window manager or another client for a change. Waits until the
/// window manager manages the root with `needs` set, sends the request, and sends it again each
/// `askAgainAfter` until `seen` holds, all within one `eventDeadline`: a request that reaches a
/// client still starting, or busy, may be passed over, and nothing tells the sender. The request is
/// sent again only while unanswered, so it must do no harm when answered twice (no toggles).
::testing::AssertionResult askUntil(const std::function<bool()>& request, const std::function<bool()>& seen,
                                    const std::vector<std::string>& needs = {});
/// The same with a tool of the session as the request; a tool that fails fails the step.
::testing::AssertionResult askUntil(const std::vector<std::string>& request,
                                    const std::function<bool()>& seen,
                                    const std::vector<std::string>& needs = {});

} // namespace X11Test
