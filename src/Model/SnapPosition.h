#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

/// The screen edge a bar stands on; the raw values are the stored texts.
enum class BarEdge { bottom, top, left, right };

inline constexpr std::array<BarEdge, 4> allBarEdges{BarEdge::bottom, BarEdge::top, BarEdge::left,
                                                    BarEdge::right};

inline bool isVertical(BarEdge edge) {
    return edge == BarEdge::left || edge == BarEdge::right;
}

std::string_view rawValue(BarEdge edge);
/// Exactly one of the four texts, case-sensitive; anything else is no edge.
std::optional<BarEdge> barEdgeFromRaw(std::string_view text);

/// Where along its edge a bar stands: `start` is the left end of a horizontal edge and the top end of
/// a vertical one.
enum class BarSpot { start, middle, end };

inline constexpr std::array<BarSpot, 3> allBarSpots{BarSpot::start, BarSpot::middle, BarSpot::end};

std::string_view rawValue(BarSpot spot);
std::optional<BarSpot> barSpotFromRaw(std::string_view text);

/// One of the twelve places a bar can stand at.
struct SnapPosition {
    BarEdge edge = BarEdge::bottom;
    BarSpot spot = BarSpot::middle;

    /// Edge-major, spot-minor; this order breaks every tie of a nearest-position search.
    static const std::array<SnapPosition, 12>& all();

    /// "<edge>-<spot>", the value stored under "barSnaps".
    std::string storageText() const;
    /// Parses the storage text; empty pieces between hyphens are ignored ("-bottom--middle-" parses).
    static std::optional<SnapPosition> fromStorageText(std::string_view text);

    bool operator==(const SnapPosition&) const = default;
};

template <> struct std::hash<SnapPosition> {
    size_t operator()(const SnapPosition& p) const noexcept {
        return static_cast<size_t>(p.edge) * 3 + static_cast<size_t>(p.spot);
    }
};
