/*
 * Builds the groups of the General pane: operating mode, opening at login, the shortcut, look,
 * updates, setup and about. Each control works in two directions: its signal handler writes the
 * choice to the model, and a function handed to onSync copies the model's state back into the
 * widgets. Handlers written here block signals while copying back, so that showing a value does
 * not count as choosing it. The closures keep a reference to the model and plain pointers to
 * widgets, so the model has to outlive the connections.
 */
#include <memory>

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "Base/DesktopWords.h"
#include "UI/Settings/LoginItemText.h"
#include "UI/Settings/SettingsBlocks.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Settings/SettingsSymbols.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsViewParts.h"
#include "UI/Settings/ShortcutRecorder.h"

namespace {

// Text colour for the login error and the shortcut message; the row badges take colour names
// instead.
const QColor generalRed(0xff, 0x3b, 0x30);

} // namespace

void SettingsView::buildGeneral() {
    auto& m = model_;
    // Damaged settings found at this start: told here, for this run only.
    if (const auto note = m.damagedSettingsNote()) {
        auto* damaged = addGroup()->add(
            new SettingsRow("exclamationmark.triangle.fill", "orange", "Damaged settings were set aside"));
        damaged->setObjectName("damagedSettings");
        damaged->setSubtitle(QString::fromStdString(*note));
    }
    // Read once while the pane is built. No sync function touches this row, so its text stays as
    // it was when the pane was made.
    if (const auto note = m.unsavedSettingsNote()) {
        auto* unsaved = addGroup()->add(new SettingsRow("exclamationmark.triangle.fill", "orange",
                                                        "Changes to the settings are not saved"));
        unsaved->setObjectName("unsavedSettings");
        unsaved->setSubtitle(QString::fromStdString(*note));
    }
    buildOperatingModeGroup();
    buildLoginGroup();
    buildShortcutGroup();
    buildLookAndUpdateGroups();
    buildSetupAndAboutGroups();
}

// Joins two checkable buttons into one segmented switch for the mode and puts a permission warning
// under it. Both rows follow the model through sync functions, so a mode changed elsewhere shows
// here too.
void SettingsView::buildOperatingModeGroup() {
    auto& m = model_;
    auto* mode = addGroup();
    auto* segments = new QWidget;
    segments->setObjectName("operatingMode");
    auto* seg = new QHBoxLayout(segments);
    seg->setContentsMargins(0, 0, 0, 0);
    seg->setSpacing(0);
    // A QButtonGroup is exclusive by default: checking one segment unchecks the other. It does not
    // own the buttons; the layout makes them children of the segments widget.
    auto* buttons = new QButtonGroup(segments);
    std::vector<std::pair<QPushButton*, OperatingMode>> modeButtons;
    for (auto [text, value] :
         {std::pair{"Strict", OperatingMode::strict}, std::pair{"Normal", OperatingMode::normal}}) {
        auto* b = new QPushButton(text);
        b->setObjectName(QString("mode.") + text);
        b->setCheckable(true);
        b->setAutoDefault(false);
        buttons->addButton(b);
        seg->addWidget(b);
        // A click, Space and a screen reader's Toggle all turn the segment on; its choice is made then.
        connect(b, &QPushButton::toggled, this, [&m, mode = value](bool on) {
            // Changing from Strict to Normal toggles both buttons, one off and one on. Only the
            // one turned on writes, so the mode is set once, to normal.
            if (on) m.operatingMode = mode;
        });
        modeButtons.push_back({b, value});
    }
    // The button list is copied, since the local one is gone when this runs. m is itself a
    // reference, so capturing it by reference reaches the model, not a local variable.
    onSync([modeButtons, &m] {
        for (auto [b, value] : modeButtons) {
            // Without the block, checking a button here would write the mode back to the model. An
            // exclusive group refuses to uncheck its checked button, so from Strict to Normal the
            // first pass changes nothing and checking Normal then turns Strict off.
            QSignalBlocker block(b);
            b->setChecked(m.operatingMode() == value);
        }
    });
    auto* modeRow = mode->add(new SettingsRow("lock.shield", "teal", "Mode", segments));
    modeRow->setSubtitle(
        QString("Strict Mode requires no additional permissions. Normal Mode requires Accessibility "
                "permission to bring specific windows to the front, show minimized windows, and "
                "show notification badges."));
    auto* warning = mode->add(new SettingsRow(
        "exclamationmark.triangle.fill", "orange",
        "Accessibility permission has not been granted. Tavrelin uses Strict Mode until it is granted.",
        makeButton(QString::fromStdString(m.words().text(Platform::Phrase::openAccessibilitySettingsButton)),
                   "openAccessibilitySettings",
                   [&m] { m.openSettingsPane(Platform::SettingsPane::accessibility); })));
    warning->setObjectName("accessibilityWarning");
    onSync([this, warning, &m] {
        // Strict Mode needs no permission, so the warning shows only when Normal is chosen and
        // Accessibility is missing.
        warning->setVisible(m.operatingMode() == OperatingMode::normal && !m.accessibilityGranted());
        // There is text here only while the model reports the Accessibility pane as its unopened
        // one; otherwise manualSteps gives nullopt.
        warning->setSubtitle(manualSteps(Platform::SettingsPane::accessibility),
                             SettingsSymbols::color("orange"));
    });
}

// Offers the login switch with two rows below it that appear only when needed: one for a pending
// approval, one for an error.
void SettingsView::buildLoginGroup() {
    auto& m = model_;
    auto* login = addGroup();
    auto* loginSwitch = new QCheckBox;
    loginSwitch->setObjectName("openAtLogin");
    // The switch shows the status read back once the change is made (also when it was not made),
    // not the old one on the way.
    auto changing = std::make_shared<bool>(false);
    // The handler and the sync function share the flag through a shared_ptr, because both use it
    // after this method has returned.
    connect(loginSwitch, &QCheckBox::toggled, this, [&m, loginSwitch, changing](bool on) {
        *changing = true;
        m.setOpenAtLogin(on);
        *changing = false;
        // If switching on fails, openAtLogin() is still false and the switch goes back to off.
        // Unblocked, that step would emit toggled(false) and ask for a second change.
        QSignalBlocker block(loginSwitch);
        loginSwitch->setChecked(m.openAtLogin());
    });
    auto* loginRow = login->add(new SettingsRow("power", "green", "Open Tavrelin at login", loginSwitch));
    auto* approval = login->add(new SettingsRow(
        "person.badge.key", "orange", "Login Items",
        makeButton("Open Login Items…", "openLoginItems", [&m] { m.openLoginItemsSettings(); })));
    approval->setObjectName("loginApproval");
    auto* problem = login->add(new SettingsRow("exclamationmark.triangle.fill", "red", "Problem"));
    problem->setObjectName("loginProblem");
    onSync([=, &m] {
        // Setting the login item may run this function before the handler is done. The switch is
        // then left to the handler, while the status text and the rows below are still updated.
        if (!*changing) {
            QSignalBlocker block(loginSwitch);
            loginSwitch->setChecked(m.openAtLogin());
        }
        loginRow->setSubtitle(loginItemStatusText(m.loginStatus(), m.words()));
        approval->setVisible(m.loginStatus() == Platform::LoginItemStatus::requiresApproval);
        problem->setVisible(m.loginError().has_value());
        // The optional may be read only when it holds a text. Without an error the row is hidden,
        // so an old subtitle left in it does not show.
        if (m.loginError()) problem->setSubtitle(QString::fromStdString(*m.loginError()), generalRed);
    });
}

void SettingsView::buildShortcutGroup() {
    auto& m = model_;
    auto* keys = addGroup();
    recorder_ = new ShortcutRecorder(m.toggleShortcut, loop_, m.words());
    recorder_->setObjectName("toggleShortcut");
    // The message goes through the model, not straight to the row: the sync function below shows
    // it in red in place of the help text, and an empty optional brings the help text back.
    recorder_->onMessage = [&m](const std::optional<std::string>& text) { m.shortcutMessage = text; };
    recorder_->onRecording = [&m](bool recording) { m.shortcutRecording(recording); };
    auto* keyRow = keys->add(new SettingsRow("keyboard", "blue", "Show or hide all bars", recorder_));
    keyRow->setObjectName("shortcutRow");
    // A local copy of the pointer lets the closure capture the recorder without capturing this.
    ShortcutRecorder* rec = recorder_;
    onSync([keyRow, rec, &m] {
        rec->update();
        if (m.shortcutMessage())
            keyRow->setSubtitle(QString::fromStdString(*m.shortcutMessage()), generalRed);
        else
            keyRow->setSubtitle(
                QString("Click the field, then press the key combination. Press Escape to cancel or "
                        "Delete to remove the shortcut. No shortcut is set until you record one."));
    });
}

void SettingsView::buildLookAndUpdateGroups() {
    auto& m = model_;
    // Look.
    auto* look = addGroup();
    auto* glass = look->add(
        new SettingsRow("sparkles", "purple", "Glass effect", makeSwitch(m.glassEffect, "glassEffect")));
    glass->setSubtitle(QString::fromStdString(m.words().text(Platform::Phrase::glassEffectCaption)));

    // Updates.
    // Only a desktop with an update service has versions to choose from.
    if (!m.words().leavesOut(Platform::Phrase::betaVersionsCaption)) {
        // Created inside the branch, so that no empty group is left when the row is left out.
        auto* updates = addGroup();
        updates
            ->add(new SettingsRow("testtube.2", "orange", "Get beta versions",
                                  makeSwitch(m.betaUpdates, "betaUpdates")))
            ->setSubtitle(QString::fromStdString(m.words().text(Platform::Phrase::betaVersionsCaption)));
    }
}

void SettingsView::buildSetupAndAboutGroups() {
    auto& m = model_;
    // Setup.
    auto* setup = addGroup();
    setup
        ->add(new SettingsRow("wand.and.stars", "indigo", "Setup",
                              makeButton("Show Setup Again…", "showSetup",
                                         [&m] {
                                             // Tested at the click, not while building, so the
                                             // callback may be set after the pane exists; while it
                                             // is empty the button does nothing.
                                             if (m.onShowSetup) m.onShowSetup();
                                         })))
        ->setSubtitle(QString("Opens the setup window with your current settings selected."));

    // About.
    auto* about = addGroup();
    // A row is given one control widget, so the two buttons share a plain container without
    // margins.
    auto* pair = new QWidget;
    auto* pl = new QHBoxLayout(pair);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(makeButton("Send Feedback…", "sendFeedback", [&m] {
        if (m.onSendFeedback) m.onSendFeedback();
    }));
    pl->addWidget(makeButton("About Tavrelin…", "showAbout", [&m] {
        if (m.onShowAbout) m.onShowAbout();
    }));
    about->add(new SettingsRow("info.circle", "gray", "About Tavrelin", pair))
        ->setSubtitle(QString::fromStdString("Version " + m.services().version));
}
