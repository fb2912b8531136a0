/*
 * Computes the preview panel's size and the frames inside it from the constants in the header,
 * without any state. Header, button and strip frames derive from the panel size, so that must be
 * worked out first.
 */
#include "Engine/Previews/PreviewLayout.h"

#include <algorithm>

namespace PreviewLayout {

double stripWidth(int64_t cardCount) {
    if (cardCount <= 0) return 0;
    const double n = static_cast<double>(cardCount);
    // Gaps lie only between cards: three cards take 3 * 200 + 2 * 12 = 624.
    return cardWidth * n + cardGap * (n - 1);
}

Size panelSize(int64_t cardCount, double minContentWidth, double maxWidth) {
    const int64_t n = std::min<int64_t>(cardCount, cardsWithoutScrolling);
    const double content = n <= 0 ? std::max(minContentWidth, 0.0) : std::max(minContentWidth, stripWidth(n));
    // Six or more cards want 1260 + 24 = 1284, cut to maxWidth if that is less.
    return {std::min(maxWidth, content + 2 * margin), panelHeight};
}

Rect cardFrame(int64_t n) {
    return {cardPitch * static_cast<double>(n), 0, cardWidth, cardHeight};
}

Rect headerFrame(Size panel, bool screenRecordingGranted) {
    const double reserve = screenRecordingGranted ? 0 : helpReserve;
    // Starting 28 below the top with a height of 16 leaves the 12-point margin above.
    return {margin, panel.height - 28, panel.width - 2 * margin - reserve, 16};
}

Rect helpButtonFrame(Size panel) {
    return {panel.width - 28, panel.height - 28, helpButtonSide, helpButtonSide};
}

Rect stripFrame(Size panel) {
    return {margin, margin, panel.width - 2 * margin, cardHeight};
}

Size fittedThumbnailSize(Size window) {
    // Written as negations so that NaN is turned away along with zero and negative sides.
    if (!(window.width > 0) || !(window.height > 0)) return {};
    // An 800 x 1000 window gives 0.25 and 0.125; the smaller wins and the result is 100 x 125.
    const double factor =
        std::min({thumbnailMaxWidth / window.width, thumbnailMaxHeight / window.height, 1.0});
    return {window.width * factor, window.height * factor};
}

} // namespace PreviewLayout
