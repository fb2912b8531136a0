/*
 * Builds the Windows, Clicks and Permissions panes, and supplies the manual instructions that
 * permission rows show, including the warning in the General pane. Switches and pickers are tied
 * to model fields by makeSwitch and makePicker. The sync functions here mostly adapt captions,
 * badges and visibility to two things read from the model: the operating mode and the permissions
 * granted. They read the model afresh at each run and keep no state of their own.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Base/DesktopWords.h"
#include "UI/Permissions/PermissionsText.h"
#include "UI/Settings/SettingsBlocks.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Settings/SettingsSymbols.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsViewParts.h"

namespace {
const QString otherStrictCaption =
    "Not available in Strict Mode. To use this feature, choose Normal Mode in General settings.";
}

// Lays out the choice of windows to show. The captions depend on the mode and on the Accessibility
// permission, so they are set in the sync function and not when the rows are made.
void SettingsView::buildWindows() {
    auto& m = model_;
    auto* group = addGroup();
    auto* minimized = makeSwitch(m.showMinimized, "showMinimized");
    auto* minRow = group->add(
        new SettingsRow("arrow.down.right.and.arrow.up.left", "orange", "Show minimized windows", minimized));
    // Each label is paired with the value it stands for; the picker finds the value by the item's
    // position, so reordering the pairs is harmless to the stored choice.
    group->add(
        new SettingsRow("app.badge", "blue", "Apps to include",
                        makePicker(m.appScope, "appScope",
                                   {{"Normal apps only", SettingsModel::AppScope::normalOnly},
                                    {"All apps with windows", SettingsModel::AppScope::allWithWindows}})));
    auto* realRow = group->add(new SettingsRow("macwindow", "green", "Show only standard windows",
                                               makeSwitch(m.onlyRealWindows, "onlyRealWindows")));
    onSync([=, &m] {
        const bool strict = m.operatingMode() == OperatingMode::strict;
        // Disabling only greys the switch. The showMinimized field keeps its value, so the choice
        // is still there on return to Normal Mode.
        minimized->setEnabled(!strict);
        // The order matters: Strict Mode rules the feature out whatever the permission, so it is
        // tested first. In Normal Mode the permission hint needs the switch on and Accessibility
        // missing; with the switch off there is no caption, even without the permission.
        if (strict)
            minRow->setSubtitle(otherStrictCaption);
        else if (m.showMinimized() && !m.accessibilityGranted())
            minRow->setSubtitle(
                QString("Minimized windows can be found only when Accessibility permission is granted. "
                        "See the Permissions tab."));
        else
            minRow->setSubtitle(std::nullopt);
        // The explicit optional gives both arms of the conditional a common type, which a text
        // literal and nullopt do not have.
        realRow->setSubtitle(
            strict ? std::optional<QString>("In Strict Mode, Tavrelin cannot identify window types, "
                                            "so all windows are shown.")
                   : std::nullopt);
    });
}

// Puts a note for Strict Mode above the two click choices. The note alone depends on the mode;
// nothing here disables the pickers.
void SettingsView::buildClicks() {
    auto& m = model_;
    auto* note = new QLabel(QString::fromStdString(m.words().text(Platform::Phrase::strictModeWindowChoice)));
    note->setObjectName("strictNote");
    note->setWordWrap(true);
    note->setContentsMargins(4, 0, 4, 0);
    QPalette np = note->palette();
    // Takes the dimmer placeholder colour from the palette in force, so the note suits a light or
    // a dark theme without a fixed colour.
    np.setColor(QPalette::WindowText, note->palette().color(QPalette::PlaceholderText));
    note->setPalette(np);
    // Added straight to the pane's layout, not as a row, so it stands outside the groups.
    layout_->addWidget(note);
    onSync([note, &m] { note->setVisible(m.operatingMode() == OperatingMode::strict); });
    auto* group = addGroup();
    group->add(
        new SettingsRow("square.stack.3d.up", "indigo", "When an app has several windows here",
                        makePicker(m.multiWindowClick, "multiWindowClick",
                                   {{"Bring the most recent window forward", MultiWindowClick::mostRecent},
                                    {"Bring all windows forward", MultiWindowClick::allWindows},
                                    {"Do nothing", MultiWindowClick::nothing}})));
    group->add(new SettingsRow("cursorarrow.click.2", "pink",
                               "Clicking the icon of the window already in front",
                               makePicker(m.secondClick, "secondClick",
                                          {{"Send the window back", SecondClick::sendBack},
                                           {"Minimize the window", SecondClick::minimize},
                                           {"Do nothing", SecondClick::nothing}})));
}

// Shows the state of both permissions with buttons that ask the model to open the matching
// settings pane. Only the fixed parts are set here; titles, badges and instructions come from the
// sync function.
void SettingsView::buildPermissions() {
    auto& m = model_;
    const QString openSettingsText =
        QString::fromStdString(m.words().text(Platform::Phrase::openPermissionSettingsButton));
    auto* group = addGroup();
    auto* ax = group->add(new SettingsRow("accessibility", "gray", "Accessibility",
                                          makeButton(openSettingsText, "openAccessibility", [&m] {
                                              m.openSettingsPane(Platform::SettingsPane::accessibility);
                                          })));
    ax->setObjectName("accessibilityRow");
    auto* sr = group->add(new SettingsRow("record.circle", "red", "Screen Recording",
                                          makeButton(openSettingsText, "openScreenRecording", [&m] {
                                              m.openSettingsPane(Platform::SettingsPane::screenRecording);
                                          })));
    sr->setObjectName("screenRecordingRow");
    auto* guide = group->add(new SettingsRow("questionmark.circle", "blue", "Permissions guide",
                                             makeButton("Open Permissions Guide…", "openGuide", [&m] {
                                                 if (m.onOpenPermissionsGuide) m.onOpenPermissionsGuide();
                                             })));
    guide->setObjectName("guideRow");
    guide->setSubtitle(QString("Explains both permissions and how to grant them."));
    onSync([=, this, &m] {
        const bool strict = m.operatingMode() == OperatingMode::strict;
        // Strict Mode does not use Accessibility, so the row turns gray whether or not it is
        // granted. In Normal Mode the title says in words what green or red shows.
        if (strict) {
            ax->setBadge("accessibility", "gray");
            ax->setTitle("Accessibility: not used in Strict Mode");
        } else {
            ax->setBadge("accessibility", m.accessibilityGranted() ? "green" : "red");
            ax->setTitle(QString("Accessibility: ") + (m.accessibilityGranted() ? "granted" : "missing"));
        }
        // Set outside the branch: Screen Recording is reported the same way in both modes.
        sr->setBadge("record.circle", m.screenRecordingGranted() ? "green" : "red");
        sr->setTitle(QString("Screen Recording: ") + (m.screenRecordingGranted() ? "granted" : "missing"));
        ax->setSubtitle(manualSteps(Platform::SettingsPane::accessibility), SettingsSymbols::color("orange"));
        sr->setSubtitle(manualSteps(Platform::SettingsPane::screenRecording),
                        SettingsSymbols::color("orange"));
        // The guide explains both permissions, and is offered only in Normal Mode.
        guide->setVisible(!strict);
    });
}

// Gives the instructions for a pane only while the model names that pane as unopened. If it names
// screenRecording, the call for accessibility returns nullopt and only the Screen Recording row
// gets a text.
std::optional<QString> SettingsView::manualSteps(Platform::SettingsPane pane) const {
    if (model_.unopenedPane() != pane) return std::nullopt;
    return QString::fromStdString(PermissionsText::manualInstructions(pane, model_.words()));
}
