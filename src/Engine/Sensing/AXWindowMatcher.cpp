#include "Engine/Sensing/AXWindowMatcher.h"

#include <unordered_set>

#include "Engine/Sensing/AXFallbackMatcher.h"

using Platform::AXElement;

namespace AXWindowMatcher {

Platform::AXResult read(Platform::Accessibility& ax, const AXElement& element, const char* attribute) {
    ax.setMessagingTimeout(element, Platform::Accessibility::messagingTimeout);
    return ax.copyAttribute(element, attribute);
}

std::vector<AXElement> windows(Platform::Accessibility& ax, const AXElement& app) {
    auto r = read(ax, app, Platform::AXName::windows);
    if (!r.ok()) return {};
    if (const auto* list = r.value.asElements()) return *list;
    return {};
}

AXWindowDescriptor descriptor(Platform::Accessibility& ax, const AXElement& window) {
    AXWindowDescriptor d;
    if (auto r = read(ax, window, Platform::AXName::position); r.ok()) d.position = r.value.asPoint();
    if (auto r = ax.copyAttribute(window, Platform::AXName::size); r.ok()) d.size = r.value.asSize();
    if (auto r = ax.copyAttribute(window, Platform::AXName::title); r.ok())
        if (const auto* s = r.value.asString()) d.title = *s;
    return d;
}

std::unordered_map<uint32_t, AXElement> resolve(Platform::Accessibility& ax, int32_t pid,
                                                const std::vector<CGWindowDescriptor>& given) {
    std::unordered_map<uint32_t, AXElement> result;
    const AXElement app = ax.applicationElement(pid);
    // A window or two that came among an app's thousands is looked up alone; more are matched
    // against the app's list in one request, which costs a slow app one wait instead of many.
    std::vector<CGWindowDescriptor> requested;
    if (given.size() <= directLookups && ax.hasWindowIDLookup()) {
        for (const auto& w : given) {
            ax.setMessagingTimeout(app, Platform::Accessibility::messagingTimeout);
            const auto r = ax.windowElement(app, w.id);
            if (const auto element = r.ok() ? r.value.asElement() : std::nullopt) {
                result[w.id] = *element;
            } else if (r.error == Platform::AXError::noValue ||
                       r.error == Platform::AXError::notImplemented) {
                requested.push_back(w); // matched in the app's list, by frame and title if need be
            } else {
                return result; // the app did not answer: it is not asked again in this look
            }
        }
        if (requested.empty()) return result;
    } else {
        requested = given;
    }
    const auto elements = windows(ax, app);

    std::unordered_set<uint32_t> wanted;
    for (const auto& w : requested)
        wanted.insert(w.id);

    std::vector<AXElement> unmatched;
    const bool canIdentify = ax.hasWindowIDLookup();
    for (const auto& element : elements) {
        if (canIdentify) {
            ax.setMessagingTimeout(element, Platform::Accessibility::messagingTimeout);
            const auto id = ax.windowID(element);
            if (id.error == Platform::AXError::success && id.windowID != 0) {
                // An element naming a window nobody asked for takes no part in the fallback.
                if (wanted.contains(id.windowID)) result[id.windowID] = element;
                continue;
            }
        }
        unmatched.push_back(element);
    }

    std::vector<CGWindowDescriptor> missing;
    for (const auto& w : requested)
        if (!result.contains(w.id)) missing.push_back(w);
    if (missing.empty() || unmatched.empty()) return result;

    std::vector<AXWindowDescriptor> candidates;
    candidates.reserve(unmatched.size());
    for (const auto& element : unmatched)
        candidates.push_back(descriptor(ax, element));
    for (const auto& [id, index] : AXFallbackMatcher::assign(missing, candidates))
        result[id] = unmatched[index];
    return result;
}

} // namespace AXWindowMatcher
