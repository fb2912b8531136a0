#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Base/Geometry.h"
#include "Model/SnapPosition.h"
#include "Platform/Defaults.h"
#include "Platform/NotificationCenter.h"

/// The snap position chosen for each display's bars, by display UUID text, under "barSnaps"; it also
/// reads the free origins an earlier scheme kept under "barPositions" (never written) and records under
/// "barLegacyMigrated" which displays had theirs converted. No cache: every call reads the domain.
/// Every change of a saved position is announced with `didChange` and this store as the sender.
class BarPositionStore {
  public:
    static constexpr const char* didChange = "com.tavrelin.app.barPositionsDidChange";
    static constexpr const char* snapsKey = "barSnaps";
    static constexpr const char* legacyPositionsKey = "barPositions";
    static constexpr const char* legacyMigratedKey = "barLegacyMigrated";

    /// `center`, when given, is where `didChange` is posted.
    explicit BarPositionStore(std::shared_ptr<Platform::Defaults> defaults,
                              Platform::NotificationCenter* center = nullptr);

    const std::shared_ptr<Platform::Defaults>& defaults() const { return defaults_; }

    /// None when the display has no entry or its entry is not a readable position.
    std::optional<SnapPosition> snap(const std::string& uuid) const;
    /// Writes the entry, keeping every other display's readable entry.
    void setSnap(SnapPosition position, const std::string& uuid);
    /// Writes only when there was an entry to remove.
    void removePosition(const std::string& uuid);
    /// Displays with a text entry, readable as a position or not.
    std::set<std::string> savedUUIDs() const;

    /// The old origin (x, y) of the display; none unless its entry holds exactly two numbers.
    std::optional<Point> legacyPosition(const std::string& uuid) const;
    bool hasMigratedLegacy(const std::string& uuid) const;
    /// Appends the UUID when missing.
    void markLegacyMigrated(const std::string& uuid);

    /// Forgets every saved position, and marks every display with an old origin as converted, so
    /// that no old origin comes back after the reset.
    void removeAllPositions();

  private:
    void announce();

    std::shared_ptr<Platform::Defaults> defaults_;
    Platform::NotificationCenter* center_ = nullptr;
};
