/*
 * Builds the wording that depends on the desktop or on the bar's position, so that the setup
 * screens need no such cases themselves. The feature list is the single source for the
 * Accessibility texts, and desktop phrases are looked up in the DesktopWords passed in. Nothing
 * here keeps state apart from one constant list.
 */
#include "Setup/SetupText.h"

#include "Setup/SetupFeature.h"

std::vector<SetupFeature> SetupFeature::all(const Platform::DesktopWords& words) {
    std::vector<SetupFeature> features{
        {"Bring a specific window to the front", false, true},
        {"Send back or minimize a window with a second click", false, true},
        {"Show minimized windows in the bar", false, true},
        {words.text(Platform::Phrase::featureNewWindow), false, true},
        {words.text(Platform::Phrase::featureDockBadges), false, true},
    };
    // A desktop phrase that comes back empty removes its feature here, so no caller meets a blank
    // title; the order of the rest is kept.
    std::erase_if(features, [](const SetupFeature& f) { return f.title.empty(); });
    return features;
}

namespace SetupText {

std::vector<std::string> accessibilityMissingFeatures(const Platform::DesktopWords& words) {
    std::vector<std::string> titles;
    for (const auto& f : SetupFeature::all(words))
        titles.push_back(f.title);
    return titles;
}

// The list is built on the first call and lives until the program ends, so the returned reference
// may be kept.
const std::vector<std::string>& screenRecordingMissingFeatures() {
    static const std::vector<std::string> titles{"Window previews", "Window titles"};
    return titles;
}

std::string positionName(const SnapPosition& position) {
    std::string edge;
    switch (position.edge) {
    case BarEdge::bottom:
        edge = "Bottom";
        break;
    case BarEdge::top:
        edge = "Top";
        break;
    case BarEdge::left:
        edge = "Left";
        break;
    case BarEdge::right:
        edge = "Right";
        break;
    }
    // A spot is named along its edge: start reads "Top" on the left edge, giving "Left, Top", but
    // "Left" on the bottom edge, giving "Bottom, Left".
    const bool vertical = isVertical(position.edge);
    std::string spot;
    switch (position.spot) {
    case BarSpot::start:
        spot = vertical ? "Top" : "Left";
        break;
    case BarSpot::middle:
        spot = "Middle";
        break;
    case BarSpot::end:
        spot = vertical ? "Bottom" : "Right";
        break;
    }
    return edge + ", " + spot;
}

// The start command is used only when no status area is shown, and it goes into the sentence
// unchanged.
std::string doneFooter(const Platform::DesktopWords& words, bool statusAreaShown,
                       const std::string& startCommand) {
    if (statusAreaShown) return words.text(Platform::Phrase::setupDoneFooter);
    // Without a status area a second start is the way in; the desktop's menu may not list us (an
    // install into the home folder), so the command is named as it starts this very program.
    return "You can change these choices at any time in Tavrelin Settings. This desktop has no status area "
           "to show the Tavrelin icon in, so to open Settings, start Tavrelin again with the command " +
           startCommand + ".";
}

} // namespace SetupText
