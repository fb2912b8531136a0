#pragma once
#include <string>
#include <vector>

#include "Base/DesktopWords.h"

/// One row of the mode step's comparison: whether a feature is there in each mode.
struct SetupFeature {
    std::string title;
    bool strict = false;
    bool normal = false;
    bool operator==(const SetupFeature&) const = default;

    /// The features that need Accessibility, so only the normal mode has them, as the desktop names
    /// them; a feature this desktop does not have is not listed.
    static std::vector<SetupFeature> all(const Platform::DesktopWords& words);
};
