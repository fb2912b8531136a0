/*
 * Turns a click record into a property list dictionary and back. The field names are written out
 * in both directions and must stay the same in each. Reading is all or nothing: one bad field or
 * target gives no record, never a half-filled one.
 */
#include "Settings/ClickRecord.h"

#include <limits>

namespace {

template <class T> std::optional<T> integerIn(const Platform::PlistValue& value) {
    const auto i = value.asInteger();
    // The range is checked before the cast, which would wrap: 4294967296 as a window would become
    // 0. A value of -1 passes as int32_t but not as uint32_t.
    if (!i || *i < std::numeric_limits<T>::min() || *i > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(*i);
}

const Platform::PlistValue* field(const Platform::PlistValue::Dictionary& d, const char* key) {
    const auto it = d.find(key);
    return it == d.end() ? nullptr : &it->second;
}

} // namespace

Platform::PlistValue ClickRecord::encoded() const {
    Platform::PlistValue::Array ids;
    for (uint32_t id : targets)
        ids.emplace_back(id);
    // Process ids are widened to 64 bits; decoded narrows them again through integerIn.
    return Platform::PlistValue::Dictionary{
        {"clickedPID", static_cast<int64_t>(clickedPID)},   {"targets", std::move(ids)},
        {"previousPID", static_cast<int64_t>(previousPID)}, {"previousWindow", previousWindow},
        {"otherAppActivated", otherAppActivated},
    };
}

std::optional<ClickRecord> ClickRecord::decoded(const Platform::PlistValue& value) {
    const auto* d = value.asDictionary();
    if (!d) return std::nullopt;
    const auto* clicked = field(*d, "clickedPID");
    const auto* ids = field(*d, "targets");
    const auto* previous = field(*d, "previousPID");
    const auto* window = field(*d, "previousWindow");
    const auto* flag = field(*d, "otherAppActivated");
    // All five must be there, but other keys are ignored.
    if (!clicked || !ids || !previous || !window || !flag) return std::nullopt;

    ClickRecord r;
    const auto c = integerIn<int32_t>(*clicked);
    const auto p = integerIn<int32_t>(*previous);
    const auto w = integerIn<uint32_t>(*window);
    const auto f = flag->asBool();
    const auto* list = ids->asArray();
    if (!c || !p || !w || !f || !list) return std::nullopt;
    // Order is kept, and an empty list is valid.
    for (const auto& id : *list) {
        const auto t = integerIn<uint32_t>(id);
        if (!t) return std::nullopt;
        r.targets.push_back(*t);
    }
    r.clickedPID = *c;
    r.previousPID = *p;
    r.previousWindow = *w;
    r.otherAppActivated = *f;
    return r;
}
