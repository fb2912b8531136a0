/*
 * Finds which of the given apps own a window in a full-screen Space by joining the list of all
 * windows with the Spaces each window is on. The tests on the dictionary entries come first, so
 * the Space query is reached only for a normal-layer window of a wanted app that is not yet found.
 */
#include "Engine/Sensing/FullScreenProbe.h"

#include "Engine/Rules/PlistNumbers.h"
#include "Engine/Sensing/SpaceInfo.h"

using Platform::PlistValue;

namespace FullScreenProbe {

std::unordered_set<int32_t> pidsWithFullScreenWindow(const Platform::WindowServer& ws,
                                                     const std::vector<int32_t>& pids) {
    std::unordered_set<int32_t> result;
    if (pids.empty()) return result;
    const auto fullScreen = SpaceInfo::fullScreenSpaceIDs(ws);
    if (fullScreen.empty()) return result;
    const std::unordered_set<int32_t> wanted(pids.begin(), pids.end());

    // Takes all windows, not just those on screen: the full-screen Space need not be the one shown
    // now.
    const PlistValue list = ws.windowList(Platform::WindowListOption::allWindows);
    const auto* entries = list.asArray();
    if (!entries) return result;
    auto get = [](const PlistValue::Dictionary& d, const char* key) -> const PlistValue* {
        auto it = d.find(key);
        return it == d.end() ? nullptr : &it->second;
    };
    for (const auto& value : *entries) {
        const auto* e = value.asDictionary();
        if (!e) continue;
        const auto* ownerValue = get(*e, Platform::WindowKey::ownerPID);
        const auto owner = ownerValue ? PlistNumbers::exact<int32_t>(*ownerValue) : std::nullopt;
        if (!owner || !wanted.contains(*owner) || result.contains(*owner)) continue;
        const auto* layerValue = get(*e, Platform::WindowKey::layer);
        const auto layer = layerValue ? PlistNumbers::exact<int64_t>(*layerValue) : std::nullopt;
        // An entry without a layer is dropped here, whereas `FrontWindowProbe` counts it as
        // normal.
        if (!layer || (*layer != 0 && *layer != -1)) continue;
        const auto* numberValue = get(*e, Platform::WindowKey::number);
        const auto windowID = numberValue ? PlistNumbers::exact<uint32_t>(*numberValue) : std::nullopt;
        if (!windowID) continue;
        for (int64_t space : SpaceInfo::spaceIDs(ws, *windowID)) {
            if (fullScreen.contains(space)) {
                result.insert(*owner);
                break;
            }
        }
    }
    return result;
}

} // namespace FullScreenProbe
