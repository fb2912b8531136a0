#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/Defaults.h"
#include "Platform/Support/MemoryDefaults.h"

namespace Platform {

/// Domains held in memory, for tests: the same suite name gives the same domain; foreign domains
/// exist only when a test adds them.
class MemoryDefaultsProvider : public DefaultsProvider {
  public:
    explicit MemoryDefaultsProvider(std::string appDomain = "com.tavrelin.app");

    std::shared_ptr<Defaults> standard() override;
    std::shared_ptr<Defaults> suite(const std::string& name) override;
    std::shared_ptr<const Defaults> foreign(const std::string& name) override;

    /// Makes another app's domain readable, with these values.
    void setForeign(const std::string& name, PlistValue::Dictionary values);

  private:
    const std::string appDomain_;
    std::mutex mutex_;
    std::shared_ptr<MemoryDefaults> standard_;
    std::map<std::string, std::shared_ptr<MemoryDefaults>> suites_;
    std::map<std::string, std::shared_ptr<const MemoryDefaults>> foreign_;
};

} // namespace Platform
