/*
 * Computes where a bar's icons sit and which icon a point hits. The functions build a Groups from
 * the contents, which clamps negative counts to zero, and work from its total and its
 * slot-to-group lookup. Positions, length and hit testing repeat the same padding, pitch and
 * separator width, so a change to one formula must reach slotStart, length and iconIndex alike.
 */
#include "Engine/Rules/BarLayout.h"

#include <algorithm>
#include <array>

namespace BarLayout {

namespace {

struct Groups {
    std::array<int, 3> sizes; // pinned, open, tail: their order along the bar

    explicit Groups(const BarContents& c)
        : sizes{std::max(c.pinned, 0), std::max(c.open, 0), std::max(c.tail, 0)} {}

    // Summed as long long, since three large int counts could overflow an int.
    long long total() const { return static_cast<long long>(sizes[0]) + sizes[1] + sizes[2]; }

    /// The group of slot i (0 pinned, 1 open, 2 tail) and the separators before it.
    std::pair<int, int> place(long long i) const {
        int separators = 0;
        long long start = 0;
        for (int g = 0; g < 3; ++g) {
            // An empty group adds no separator: with sizes 2, 0, 1, slot 2 lands in group 2 with
            // one separator before it.
            if (sizes[g] == 0) continue;
            if (i < start + sizes[g]) return {g, separators};
            start += sizes[g];
            ++separators;
        }
        return {3, separators};
    }
};

} // namespace

std::vector<BarElement> elements(const BarContents& contents) {
    const Groups groups(contents);
    const long long n = groups.total();
    std::vector<BarElement> result;
    // n icons have n - 1 gaps or separators between them; the max covers an empty bar, where the
    // formula gives -1.
    result.reserve(static_cast<std::size_t>(std::max(0LL, 2 * n - 1)));
    for (long long i = 0; i < n; ++i) {
        result.push_back(BarElement::icon(static_cast<int>(i)));
        if (i + 1 == n) break;
        result.push_back(groups.place(i).first == groups.place(i + 1).first ? BarElement::gap()
                                                                            : BarElement::separator());
    }
    return result;
}

int separatorCount(const BarContents& contents) {
    const Groups groups(contents);
    const int nonEmpty = static_cast<int>(
        std::count_if(groups.sizes.begin(), groups.sizes.end(), [](int s) { return s > 0; }));
    return std::max(nonEmpty - 1, 0);
}

double slotStart(int slot, const BarContents& contents, double iconSize) {
    const Groups groups(contents);
    const int separators = groups.place(slot).second;
    // With 2 pinned, 1 open and 48 pt icons, slot 2 starts at 8 + 2 * 56 + 5 = 125.
    return padding + slot * (iconSize + spacing) + separatorExtra * separators;
}

double length(const BarContents& contents, double iconSize, double emptyTextWidth) {
    const Groups groups(contents);
    const double n = static_cast<double>(groups.total());
    if (n <= 0) return std::max((emptyTextWidth > 0 ? emptyTextWidth : 0) + 32, 120.0); // also refuses NaN
    return 2 * padding + n * iconSize + spacing * (n - 1) + separatorExtra * separatorCount(contents);
}

std::optional<int> iconIndex(Point point, Size barSize, bool vertical, const BarContents& contents,
                             double iconSize) {
    const Groups groups(contents);
    const long long n = groups.total();
    if (n == 0) return std::nullopt;
    // Vertical slots count from the top while y points up, so y is flipped.
    const double p = (vertical ? barSize.height - point.y : point.x) - padding;
    if (!(p >= 0)) return std::nullopt; // also refuses NaN
    const double pitch = iconSize + spacing;
    for (long long i = 0; i < n; ++i) {
        const double a = static_cast<double>(i) * pitch + separatorExtra * groups.place(i).second;
        if (a > p) break; // slots only move further along
        // The far edge is exclusive; a point in a gap fails here and meets the break at the next
        // slot.
        if (p < a + iconSize) return static_cast<int>(i);
    }
    return std::nullopt;
}

} // namespace BarLayout
