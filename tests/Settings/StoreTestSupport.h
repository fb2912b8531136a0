#pragma once
#include <memory>
#include <string>

#include "Platform/NotificationCenter.h"
#include "Platform/Support/MemoryDefaults.h"

namespace StoreTestSupport {

/// An in-memory domain that counts writes, so a test can tell "wrote the same value" from "wrote nothing".
class CountingDefaults final : public Platform::MemoryDefaults {
  public:
    using MemoryDefaults::MemoryDefaults;
    void set(const std::string& key, Platform::PlistValue value) override {
        ++writes;
        MemoryDefaults::set(key, std::move(value));
    }
    int writes = 0;
};

inline std::shared_ptr<CountingDefaults> makeDefaults(Platform::PlistValue::Dictionary initial = {}) {
    return std::make_shared<CountingDefaults>("", std::move(initial));
}

/// Counts one notification from one sender.
class NotificationCounter {
  public:
    NotificationCounter(Platform::NotificationCenter& center, const std::string& name, const void* sender)
        : token_(center.observe(name, sender, [this](const auto&) { ++count_; })) {}
    /// The posts since the last call.
    int take() {
        const int n = count_;
        count_ = 0;
        return n;
    }

  private:
    int count_ = 0;
    Platform::ObserverToken token_;
};

} // namespace StoreTestSupport
