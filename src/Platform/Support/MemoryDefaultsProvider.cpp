/*
 * Hands out shared in-memory domains: the standard one is made at construction, suites on first
 * request, and foreign ones are looked up but never made by asking. One mutex guards both maps;
 * the standard pointer does not change after construction, so it is returned without locking.
 */
#include "Platform/Support/MemoryDefaultsProvider.h"

namespace Platform {

MemoryDefaultsProvider::MemoryDefaultsProvider(std::string appDomain)
    : appDomain_(std::move(appDomain)), standard_(std::make_shared<MemoryDefaults>()) {}

std::shared_ptr<Defaults> MemoryDefaultsProvider::standard() {
    return standard_;
}

std::shared_ptr<Defaults> MemoryDefaultsProvider::suite(const std::string& name) {
    // A suite cannot share the app's own identifier, just as with the file store.
    if (name.empty() || name == appDomain_) return nullptr;
    std::lock_guard lock(mutex_);
    auto& slot = suites_[name];
    if (!slot) slot = std::make_shared<MemoryDefaults>(name);
    return slot;
}

std::shared_ptr<const Defaults> MemoryDefaultsProvider::foreign(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = foreign_.find(name);
    return it == foreign_.end() ? nullptr : it->second;
}

void MemoryDefaultsProvider::setForeign(const std::string& name, PlistValue::Dictionary values) {
    std::lock_guard lock(mutex_);
    // Replaces the domain rather than editing it, so whoever holds the earlier one keeps its old
    // values.
    foreign_[name] = std::make_shared<const MemoryDefaults>(name, std::move(values), /*readOnly*/ true);
}

} // namespace Platform
