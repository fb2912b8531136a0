#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "Base/ObserverToken.h"

namespace Platform {

/// The observers of one kind that an observed thing holds. `add` answers the token that keeps an
/// entry registered; `forEach` calls the entries still registered, skipping any removed while it
/// runs (by the entry itself or another), and may be re-entered. Destroying the list ends every
/// registration. Main thread only.
template <class Entry> class ObserverList {
  public:
    /// `changed` runs after every add and every removal by a token: for a source that listens to
    /// its own supplier only while somebody observes it.
    explicit ObserverList(std::function<void()> changed = {}) : state_(std::make_shared<State>()) {
        state_->changed = std::move(changed);
    }
    ~ObserverList() {
        for (auto& r : state_->entries) {
            r->active = false;
            r->detach = nullptr;
        }
    }
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;

    [[nodiscard]] ObserverToken add(Entry entry) {
        auto r = std::make_shared<Registration>();
        r->entry = std::move(entry);
        r->detach = [weak = std::weak_ptr<State>(state_), raw = r.get()] {
            const auto s = weak.lock();
            if (!s) return;
            std::erase_if(s->entries, [raw](const auto& p) { return p.get() == raw; });
            if (s->changed) s->changed();
        };
        state_->entries.push_back(r);
        if (state_->changed) state_->changed();
        return ObserverToken(r);
    }
    bool empty() const { return state_->entries.empty(); }
    std::size_t size() const { return state_->entries.size(); }

    /// Whether `test` holds for an entry still registered; `test` must not touch the list.
    template <class F> bool anyOf(F&& test) const {
        for (const auto& r : state_->entries)
            if (r->active && test(r->entry)) return true;
        return false;
    }
    template <class F> void forEach(F&& f) const {
        const auto batch = state_->entries;
        for (const auto& r : batch)
            if (r->active) f(r->entry);
    }

  private:
    struct Registration : ObserverLink {
        Entry entry;
    };
    struct State {
        std::vector<std::shared_ptr<Registration>> entries;
        std::function<void()> changed;
    };
    std::shared_ptr<State> state_;
};

} // namespace Platform
