/*
 * Turns bar edges, spots and their pairs into text and back. The two rawValue switches are the
 * only place the words are spelled: the parsers search the enum lists for a matching word, and the
 * storage functions build on both. Changing a word therefore changes writing and reading together,
 * and texts stored earlier no longer parse.
 */
#include "Model/SnapPosition.h"

#include <vector>

std::string_view rawValue(BarEdge edge) {
    switch (edge) {
    case BarEdge::bottom:
        return "bottom";
    case BarEdge::top:
        return "top";
    case BarEdge::left:
        return "left";
    case BarEdge::right:
        return "right";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "bottom";
}

std::optional<BarEdge> barEdgeFromRaw(std::string_view text) {
    for (BarEdge e : allBarEdges)
        if (rawValue(e) == text) return e;
    return std::nullopt;
}

std::string_view rawValue(BarSpot spot) {
    switch (spot) {
    case BarSpot::start:
        return "start";
    case BarSpot::middle:
        return "middle";
    case BarSpot::end:
        return "end";
    }
    return "middle";
}

std::optional<BarSpot> barSpotFromRaw(std::string_view text) {
    for (BarSpot s : allBarSpots)
        if (rawValue(s) == text) return s;
    return std::nullopt;
}

const std::array<SnapPosition, 12>& SnapPosition::all() {
    // Filled once, on the first call. The size 12 must stay the product of the two list lengths,
    // because out[i++] is not bounds-checked. Left-end lands at index 2 * 3 + 2 = 8, the same
    // number std::hash gives it.
    static const std::array<SnapPosition, 12> positions = [] {
        std::array<SnapPosition, 12> out{};
        size_t i = 0;
        for (BarEdge e : allBarEdges)
            for (BarSpot s : allBarSpots)
                out[i++] = SnapPosition{e, s};
        return out;
    }();
    return positions;
}

std::string SnapPosition::storageText() const {
    std::string text(rawValue(edge));
    text += '-';
    text += rawValue(spot);
    return text;
}

std::optional<SnapPosition> SnapPosition::fromStorageText(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t from = 0;
    // With "bottom-" the last hyphen sets `from` to 7, the text's size; that round finds no piece
    // and no hyphen, and ends the loop.
    while (from <= text.size()) {
        const size_t dash = text.find('-', from);
        const size_t to = dash == std::string_view::npos ? text.size() : dash;
        if (to > from) pieces.push_back(text.substr(from, to - from));
        if (dash == std::string_view::npos) break;
        from = dash + 1;
    }
    // "bottom" yields one piece and "bottom-middle-end" three, so both are refused, as is an empty
    // text.
    if (pieces.size() != 2) return std::nullopt;
    const auto edge = barEdgeFromRaw(pieces[0]);
    const auto spot = barSpotFromRaw(pieces[1]);
    if (!edge || !spot) return std::nullopt;
    return SnapPosition{*edge, *spot};
}
