#pragma once
#include <string>
#include <vector>

#include "Base/DesktopWords.h"
#include "Model/SnapPosition.h"

/// Texts the setup screens share.
namespace SetupText {

/// What does not work while Accessibility is missing: the titles of `SetupFeature::all()`.
std::vector<std::string> accessibilityMissingFeatures(const Platform::DesktopWords& words);
/// What does not work while Screen Recording is missing.
const std::vector<std::string>& screenRecordingMissingFeatures();
/// "Bottom, Middle", "Left, Top": the edge, then the spot as it reads on that edge.
std::string positionName(const SnapPosition& position);

/// The last step's word on reaching Settings later: through the status item where a status area
/// shows it, else by starting Tavrelin again with `startCommand` (as a person types it), on any
/// desktop.
std::string doneFooter(const Platform::DesktopWords& words, bool statusAreaShown,
                       const std::string& startCommand);

} // namespace SetupText
