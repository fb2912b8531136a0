#pragma once
#include <mutex>
#include <string>

#include "Platform/Defaults.h"

namespace Platform {

/// A defaults domain held in memory only: for tests and for settings that must not outlive the process.
class MemoryDefaults : public Defaults {
  public:
    explicit MemoryDefaults(std::string name = "", PlistValue::Dictionary initial = {},
                            bool readOnly = false);

    PlistValue object(const std::string& key) const override;
    void set(const std::string& key, PlistValue value) override;
    PlistValue::Dictionary dictionaryRepresentation() const override;
    bool isReadOnly() const override { return readOnly_; }
    const std::string& name() const override { return name_; }

  private:
    const std::string name_;
    const bool readOnly_;
    mutable std::mutex mutex_;
    PlistValue::Dictionary values_;
};

} // namespace Platform
