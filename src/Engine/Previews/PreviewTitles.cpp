/*
 * Counts how often each title occurs, then appends the window's size to those that repeat; the
 * comparison is exact, so case and spaces matter.
 */
#include "Engine/Previews/PreviewTitles.h"

#include <cmath>
#include <map>

namespace PreviewTitles {

std::vector<std::string> labels(const std::vector<std::string>& titles, const std::vector<Size>& sizes) {
    // Counted in full beforehand, so the first of several equal titles gets its size as well.
    std::map<std::string, int> counts;
    for (const auto& t : titles)
        ++counts[t];
    std::vector<std::string> out;
    out.reserve(titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        // A title without a matching size stays plain even when it repeats.
        if (counts[titles[i]] == 1 || i >= sizes.size())
            out.push_back(titles[i]);
        else
            out.push_back(titles[i] + " (" + sizeText(sizes[i]) + ")");
    }
    return out;
}

std::string sizeText(Size size) {
    // std::round rounds halves away from zero; +0.0 turns a rounded -0 into 0.
    const auto side = [](double v) { return std::to_string(static_cast<long long>(std::round(v) + 0.0)); };
    return side(size.width) + " \u00D7 " + side(size.height);
}

} // namespace PreviewTitles
