#pragma once
#include <functional>
#include <map>

/// The target of every item of one context menu: each item's tag names the closure it runs. One
/// target per menu opening; whoever pops the menu keeps it alive until the chosen action has run.
class IconMenuTarget {
  public:
    /// Stores `action` under the next free tag (the first is 1) and answers that tag.
    int add(std::function<void()> action) {
        const int tag = next_++;
        actions_[tag] = std::move(action);
        return tag;
    }
    /// Runs the closure of `tag`; a tag without one does nothing.
    void fire(int tag) const {
        const auto it = actions_.find(tag);
        if (it != actions_.end() && it->second) it->second();
    }

  private:
    std::map<int, std::function<void()>> actions_;
    int next_ = 1;
};
