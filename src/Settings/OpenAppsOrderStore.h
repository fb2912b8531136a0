#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/BarKey.h"
#include "Platform/Defaults.h"

/// The user's order of each bar's open apps (bundle IDs), kept under "openAppsOrderByBar". The mirror is
/// read once at creation; saved orders are never removed. Posts no notification.
class OpenAppsOrderStore {
  public:
    static constexpr const char* key = "openAppsOrderByBar";

    explicit OpenAppsOrderStore(std::shared_ptr<Platform::Defaults> defaults);

    const std::shared_ptr<Platform::Defaults>& defaults() const { return defaults_; }
    const std::map<std::string, std::vector<std::string>>& byBar() const { return byBar_; }

    /// The saved order of the bar; empty for no bar or no saved order.
    std::vector<std::string> order(const std::optional<BarKey>& bar) const;
    /// Folds the order now shown into the bar's saved order; true when a new order was saved.
    bool setVisibleOrder(const std::vector<std::string>& shown, const std::optional<BarKey>& bar);

  private:
    std::shared_ptr<Platform::Defaults> defaults_;
    std::map<std::string, std::vector<std::string>> byBar_;
};
