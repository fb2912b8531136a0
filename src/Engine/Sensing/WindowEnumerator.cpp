#include "Engine/Sensing/WindowEnumerator.h"

#include <unordered_map>

#include "Engine/Rules/DisplayAssignment.h"
#include "Engine/Rules/PlistNumbers.h"
#include "Engine/Sensing/DockDisplayDetector.h"

using Platform::PlistValue;

namespace {

const PlistValue& field(const PlistValue::Dictionary& entry, const char* key) {
    static const PlistValue absent;
    auto it = entry.find(key);
    return it == entry.end() ? absent : it->second;
}

// Hashes a sequence of 64-bit values; equal sequences give equal results within one run.
class SignatureHasher {
  public:
    void add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h_ ^= (v >> (8 * i)) & 0xff;
            h_ *= 0x100000001b3ULL;
        }
    }
    void add(int64_t v) { add(static_cast<uint64_t>(v)); }
    int64_t value() const { return static_cast<int64_t>(h_); }

  private:
    uint64_t h_ = 0xcbf29ce484222325ULL;
};

} // namespace

WindowEnumerator::WindowEnumerator(Platform::WindowServer& windowServer, Platform::Screens& screens,
                                   Platform::Workspace& workspace,
                                   std::shared_ptr<const Platform::Defaults> dockDefaults)
    : windowServer_(windowServer), screens_(screens), workspace_(workspace),
      dockDefaults_(std::move(dockDefaults)) {}

std::string WindowEnumerator::dockOrientation() const {
    if (dockDefaults_) {
        const PlistValue v = dockDefaults_->object("orientation");
        if (const auto* s = v.asString()) return *s;
    }
    return "bottom";
}

WindowEnumerator::Displays WindowEnumerator::currentDisplays() const {
    const std::vector<uint32_t> active = windowServer_.activeDisplays();

    std::unordered_map<uint32_t, Platform::ScreenInfo> screenByID;
    for (auto& s : screens_.screens())
        if (s.displayID) screenByID.insert_or_assign(*s.displayID, s);

    std::vector<ScreenGeometry> geometry;
    for (uint32_t id : active)
        if (auto s = screenByID.find(id); s != screenByID.end())
            geometry.push_back({id, s->second.frame, s->second.visibleFrame});

    const auto [dockID, method] =
        DockDisplayDetector::detect(geometry, dockOrientation(), windowServer_.mainDisplay());

    Displays result;
    result.dockDetection = method;
    result.displays.reserve(active.size());
    for (uint32_t id : active) {
        auto s = screenByID.find(id);
        std::string name = s != screenByID.end() ? s->second.name : "Display " + std::to_string(id);
        result.displays.push_back({id, std::move(name), windowServer_.displayBounds(id), id == dockID});
    }
    return result;
}

WindowSnapshot WindowEnumerator::makeSnapshot(bool normalAppsOnly,
                                              const std::optional<PlistValue>& rawWindows) const {
    auto [displays, method] = currentDisplays();
    std::vector<DisplayAssignment::DisplayRect> pairs;
    pairs.reserve(displays.size());
    for (const auto& d : displays)
        pairs.push_back({d.displayID, d.bounds});

    const PlistValue list = rawWindows ? *rawWindows : windowServer_.windowList(listOptions);
    const auto* entries = list.asArray();

    WindowSnapshot snapshot;
    snapshot.displays = std::move(displays);
    snapshot.dockDetection = method;
    if (!entries) return snapshot;

    std::unordered_map<int32_t, std::optional<Platform::RunningApp>> apps;
    snapshot.windows.reserve(entries->size());
    for (const auto& value : *entries) {
        const auto* entry = value.asDictionary();
        static const PlistValue::Dictionary none;
        const auto& e = entry ? *entry : none;

        const int64_t layer = PlistNumbers::exact<int64_t>(field(e, Platform::WindowKey::layer)).value_or(0);
        if (layer != 0 && layer != -1) continue;
        const Rect frame =
            Platform::WindowServer::rectFromBounds(field(e, Platform::WindowKey::bounds)).value_or(Rect{});
        if (!(frame.width >= minimumSide) || !(frame.height >= minimumSide)) continue;
        const double alpha = field(e, Platform::WindowKey::alpha).asNumber().value_or(1.0);
        if (!(alpha > 0)) continue;

        const int32_t pid = PlistNumbers::exact<int32_t>(field(e, Platform::WindowKey::ownerPID)).value_or(0);
        auto found = apps.find(pid);
        if (found == apps.end()) found = apps.emplace(pid, workspace_.runningApplication(pid)).first;
        const auto& app = found->second;
        if (normalAppsOnly && (!app || app->activationPolicy != Platform::ActivationPolicy::regular))
            continue;

        const auto displayID = DisplayAssignment::display(frame, pairs);
        if (!displayID) continue;

        WindowInfo w;
        w.windowID = PlistNumbers::exact<uint32_t>(field(e, Platform::WindowKey::number)).value_or(0);
        w.ownerPID = pid;
        const auto* owner = field(e, Platform::WindowKey::ownerName).asString();
        w.ownerName = owner ? *owner : unknownOwner;
        if (const auto* title = field(e, Platform::WindowKey::name).asString(); title && !title->empty())
            w.title = *title;
        if (app) w.bundleID = app->bundleID;
        w.frame = frame;
        w.displayID = *displayID;
        snapshot.windows.push_back(std::move(w));
    }
    return snapshot;
}

int64_t WindowEnumerator::quickSignature() const {
    SignatureHasher h;
    if (auto front = workspace_.frontmostApplication()) {
        h.add(int64_t{1});
        h.add(int64_t{front->pid});
    } else {
        h.add(int64_t{0});
    }
    // The light query: the tick must stay far cheaper than a full look.
    const auto entries = windowServer_.windowSignatures(listOptions);
    if (!entries) return h.value();
    for (const auto& e : *entries) {
        if (!e.isEntry) {
            // An entry that is no dictionary reads as all fields missing: layer 0, number and pid 0.
            h.add(int64_t{0});
            h.add(int64_t{0});
            h.add(int64_t{0});
            continue;
        }
        const int64_t layer = PlistNumbers::exact<int64_t>(e.layer).value_or(0);
        if (layer != 0 && layer != -1) continue;
        h.add(PlistNumbers::exact<int64_t>(e.number).value_or(0));
        h.add(PlistNumbers::exact<int64_t>(e.ownerPID).value_or(0));
        h.add(layer);
        if (e.bounds) {
            h.add(PlistNumbers::truncated(e.bounds->x));
            h.add(PlistNumbers::truncated(e.bounds->y));
            h.add(PlistNumbers::truncated(e.bounds->width));
            h.add(PlistNumbers::truncated(e.bounds->height));
        }
    }
    return h.value();
}
