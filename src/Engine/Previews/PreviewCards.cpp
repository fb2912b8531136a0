/*
 * Filters a window snapshot down to one app on one display and turns the result into preview
 * cards. Each window first gets a title, with a fixed word as the last resort, then all titles are
 * labelled together so that equal ones can be told apart, and finally the cards are put together.
 * Titles, sizes and labels run in parallel, visible windows first and minimized ones after them.
 */
#include "Engine/Previews/PreviewCards.h"

#include <algorithm>

#include "Engine/Previews/PreviewTitles.h"
#include "Model/UnicodeText.h"

namespace PreviewCards {

namespace {
const char* const kUntitledCardTitle = "Untitled";
} // namespace

bool isUsableTitle(const std::string& title) {
    // Every kind of space counts as blank, not only ASCII: a title of no-break or ideographic spaces
    // shows nothing either.
    return !UnicodeText::trimmed(title).empty();
}

std::vector<WindowInfo> windows(const std::vector<WindowInfo>& all, int32_t pid, uint32_t displayID) {
    std::vector<WindowInfo> out;
    for (const auto& w : all)
        if (w.ownerPID == pid && w.displayID == displayID) out.push_back(w);
    return out;
}

std::vector<MinimizedWindowInfo> minimizedWindows(const std::vector<MinimizedWindowInfo>& all, int32_t pid,
                                                  uint32_t displayID) {
    std::vector<MinimizedWindowInfo> out;
    for (const auto& w : all)
        if (w.ownerPID == pid && w.displayID == displayID) out.push_back(w);
    // Most recently minimized first; windows without an order keep snapshot order after them.
    std::stable_sort(out.begin(), out.end(), [](const MinimizedWindowInfo& a, const MinimizedWindowInfo& b) {
        // Orders 3, none, 5 come out as 5, 3, none; equal orders count as ties and keep their
        // snapshot order.
        if (a.minimizedOrder && b.minimizedOrder) return *a.minimizedOrder > *b.minimizedOrder;
        return a.minimizedOrder.has_value() && !b.minimizedOrder.has_value();
    });
    return out;
}

std::vector<PreviewCard> build(const std::vector<WindowInfo>& visible,
                               const std::vector<MinimizedWindowInfo>& minimized,
                               const AXTitleLookup& axTitle) {
    // Both lists get one entry per window in the same order, because the labels and the cards
    // below are matched by index.
    std::vector<std::string> titles;
    std::vector<Size> sizes;
    titles.reserve(visible.size() + minimized.size());
    sizes.reserve(visible.size() + minimized.size());
    for (const auto& w : visible) {
        std::string title = kUntitledCardTitle;
        if (w.title && isUsableTitle(*w.title)) {
            title = *w.title;
        } else if (axTitle) {
            // The lookup's answer must pass the same test as the window's own title, or the card
            // stays "Untitled".
            if (auto ax = axTitle(w.windowID); ax && isUsableTitle(*ax)) title = *ax;
        }
        titles.push_back(std::move(title));
        sizes.push_back(w.frame.size());
    }
    for (const auto& m : minimized) {
        // Minimized windows are not looked up through axTitle; they go straight to the fallback.
        titles.push_back(m.title && isUsableTitle(*m.title) ? *m.title : std::string(kUntitledCardTitle));
        sizes.push_back(m.frame ? m.frame->size() : Size{});
    }
    // Labelled in one call, so a visible and a minimized window with the same title both count as
    // duplicates.
    const auto labels = PreviewTitles::labels(titles, sizes);

    std::vector<PreviewCard> cards;
    cards.reserve(titles.size());
    for (size_t k = 0; k < visible.size(); ++k)
        cards.push_back({visible[k].windowID, visible[k].ownerPID, labels[k], sizes[k], false});
    // Minimized entries start after the visible ones: with two visible windows, the first
    // minimized one is at index 2.
    const size_t n = visible.size();
    for (size_t j = 0; j < minimized.size(); ++j) {
        const Size size = sizes[n + j];
        // A window without a frame has no size to tell it apart by.
        const bool noFrame = size.width == 0 && size.height == 0;
        cards.push_back({minimized[j].windowID, minimized[j].ownerPID,
                         noFrame ? titles[n + j] : labels[n + j], size, true});
    }
    return cards;
}

std::vector<PreviewCard> build(const std::vector<WindowInfo>& windows, const AXTitleLookup& axTitle) {
    // The empty list stands for no minimized windows and selects the three-argument overload.
    return build(windows, {}, axTitle);
}

} // namespace PreviewCards
