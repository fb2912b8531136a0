#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Engine/Sensing/AXWindowDescriptor.h"
#include "Engine/Sensing/CGWindowDescriptor.h"
#include "Platform/Accessibility.h"

/// Finds the Accessibility element that stands for a window-server window: by the element's window
/// id where the system can tell it, else by frame and title (`AXFallbackMatcher`). Every request
/// runs with the messaging timeout, so a hanging app costs a bounded wait.
namespace AXWindowMatcher {

/// Windows asked about at most one by one before the app's whole window list is read instead.
inline constexpr std::size_t directLookups = 4;

/// The elements of `pid`'s windows among `windows`, by window id; only windows it could match.

std::unordered_map<uint32_t, Platform::AXElement> resolve(Platform::Accessibility& ax, int32_t pid,
                                                          const std::vector<CGWindowDescriptor>& windows);

/// The app's window elements; empty on any failure.
std::vector<Platform::AXElement> windows(Platform::Accessibility& ax, const Platform::AXElement& app);

/// Position, size and title of a window element, each absent when its read fails.
AXWindowDescriptor descriptor(Platform::Accessibility& ax, const Platform::AXElement& window);

/// Reads one attribute with the messaging timeout set on the element first.
Platform::AXResult read(Platform::Accessibility& ax, const Platform::AXElement& element,
                        const char* attribute);

} // namespace AXWindowMatcher
