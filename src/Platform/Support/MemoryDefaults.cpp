/*
 * Holds the values in a dictionary under a mutex and hands out copies. Setting an absent value
 * removes the key, and a set that changes nothing returns before the announcement.
 */
#include "Platform/Support/MemoryDefaults.h"

namespace Platform {

MemoryDefaults::MemoryDefaults(std::string name, PlistValue::Dictionary initial, bool readOnly)
    : name_(std::move(name)), readOnly_(readOnly) {
    for (auto& [key, value] : initial)
        if (!value.isAbsent()) values_.emplace(key, std::move(value));
}

PlistValue MemoryDefaults::object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    return it == values_.end() ? PlistValue() : it->second;
}

void MemoryDefaults::set(const std::string& key, PlistValue value) {
    if (readOnly_) return;
    {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        if (value.isAbsent()) {
            if (it == values_.end()) return;
            values_.erase(it);
        } else {
            if (it != values_.end() && it->second == value) return;
            // Copied rather than moved, as the announcement below still needs the value.
            values_[key] = value;
        }
    }
    // Called with the mutex released: code reached from here that reads this domain locks it
    // again.
    announceChange(key, value);
}

PlistValue::Dictionary MemoryDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    return values_;
}

} // namespace Platform
