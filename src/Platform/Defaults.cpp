/*
 * Keeps a domain's observers and reads its values as Booleans. Both observe functions add entries
 * to one mutex-guarded list, and each returned token can take its entry out again. A change copies
 * the matching entries under the lock and calls them after releasing it, in registration order, so
 * a callback can add or drop observers without deadlocking on the mutex.
 */
#include "Platform/Defaults.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace Platform {

namespace {
// Only `a` is folded, and only its ASCII letters, so `b` must be given in lower case. Both must
// end together: "YES" matches "yes", "yess" does not.
bool equalsIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? char(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return i == a.size() && !b[i];
}
} // namespace

struct DefaultsObserverEntry : ObserverLink {
    bool wholeDomain = false;
    std::string key;
    Defaults::DomainObserver observer;
};

struct Defaults::Observers {
    std::mutex mutex;
    std::vector<std::shared_ptr<DefaultsObserverEntry>> entries;

    ObserverToken add(bool wholeDomain, std::string key, DomainObserver observer,
                      const std::shared_ptr<Observers>& self) {
        auto entry = std::make_shared<DefaultsObserverEntry>();
        entry->wholeDomain = wholeDomain;
        entry->key = std::move(key);
        entry->observer = std::move(observer);
        // The list owns the entry and the entry owns `detach`, so capturing either one strongly
        // would form a cycle that is never freed. The weak pointer also lets a token outlive the
        // domain; `raw` is only compared, not dereferenced.
        std::weak_ptr<Observers> weak = self;
        DefaultsObserverEntry* raw = entry.get();
        entry->detach = [weak, raw] {
            auto observers = weak.lock();
            if (!observers) return;
            std::lock_guard lock(observers->mutex);
            std::erase_if(observers->entries, [raw](const auto& e) { return e.get() == raw; });
        };
        std::lock_guard lock(mutex);
        entries.push_back(entry);
        return ObserverToken(entry);
    }
};

Defaults::Defaults() : observers_(std::make_shared<Observers>()) {}

Defaults::~Defaults() {
    // Tokens that outlive the domain report themselves inactive.
    std::lock_guard lock(observers_->mutex);
    for (const auto& e : observers_->entries)
        e->active = false;
}

std::shared_ptr<const PlistValue> Defaults::sharedObject(const std::string& key) const {
    return std::make_shared<const PlistValue>(object(key));
}

bool Defaults::boolValue(const std::string& key) const {
    const PlistValue v = object(key);
    if (auto b = v.asBool()) return *b;
    if (auto i = v.asInteger()) return *i != 0;
    // NaN is not a truth value.
    if (auto d = v.asDouble()) return !std::isnan(*d) && *d != 0;
    if (auto s = v.asString())
        return equalsIgnoringCase(*s, "yes") || equalsIgnoringCase(*s, "true") || *s == "1";
    return false;
}

ObserverToken Defaults::observe(const std::string& key, KeyObserver observer) {
    // The wrapper drops the key, so both kinds of observer share one stored signature.
    return observers_->add(
        false, key,
        [observer = std::move(observer)](const std::string&, const PlistValue& v) { observer(v); },
        observers_);
}

ObserverToken Defaults::observeAll(DomainObserver observer) {
    return observers_->add(true, std::string(), std::move(observer), observers_);
}

void Defaults::announceChange(const std::string& key, const PlistValue& value) {
    // The shared pointers keep an entry and its callback alive through the calls, even if its
    // token is released meanwhile. An observer added during the calls is not in this copy and does
    // not hear this change.
    std::vector<std::shared_ptr<DefaultsObserverEntry>> targets;
    {
        std::lock_guard lock(observers_->mutex);
        for (const auto& e : observers_->entries)
            if (e->wholeDomain || e->key == key) targets.push_back(e);
    }
    for (const auto& e : targets)
        if (e->active) e->observer(key, value);
}

} // namespace Platform
