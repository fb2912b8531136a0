/*
 * Draws the model's current page and replaces it whole whenever the model announces a change. A
 * button press calls the model or sets one of its fields, and the announcement comes back through
 * rebuild(), so the widgets keep no state of their own. Pointers to a page's buttons or labels
 * therefore hold only until the next change. The finders at the end search the widget tree of the
 * current page instead of a stored list.
 */
#include "UI/Permissions/PermissionsView.h"

#include <QHBoxLayout>
#include <QLabel>

#include "UI/FocusRing.h"
#include "UI/Permissions/GuideWidgets.h"
#include "UI/Permissions/PermissionsText.h"

using namespace GuideWidgets;

namespace {
/// The button of a permission's status row, told apart from the page's own buttons.
const QString statusButtonName = QStringLiteral("permissionSettings");
} // namespace

PermissionsView::PermissionsView(PermissionsModel& model,
                                 std::function<bool(Platform::SettingsPane)> openPane, QWidget* parent)
    : QWidget(parent), model_(model), openPane_(std::move(openPane)) {
    // A child widget paints its palette's window colour only with this set.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Colours::windowBackground());
    setPalette(pal);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(20, 20, 20, 20);
    layout_->setSizeConstraint(QLayout::SetNoConstraint);
    // The fixed 520, less the margins of 20 on each side, leaves 480 for the page, and text wraps
    // to that.
    setFixedWidth(width);
    // The callback captures this view, so the tokens are kept as a member and go when the view
    // goes. The first page is then built directly, without waiting for a change.
    tokens_ = model_.observeAll([this] { rebuild(); });
    rebuild();
}

void PermissionsView::rebuild() {
    if (page_) {
        // Deferred: the press that changed the model may still be running inside the old page.
        layout_->removeWidget(page_);
        // Deletion waits for the event loop, so until then the old page is still a child of the
        // view; hiding it keeps it from being drawn together with the new one.
        page_->hide();
        page_->deleteLater();
    }
    page_ = buildPage();
    layout_->addWidget(page_);
    // Shown now: a widget added to a shown parent would otherwise appear only on the next turn,
    // and the window's refit would measure the page without it.
    page_->show();
    // Tells the parent's layout that the size hint it remembers is out of date, since pages differ
    // in height.
    updateGeometry();
}

// The layout's answer already counts its margins of 20 above and below, so nothing is added. The
// window controller takes the window's height from here.
int PermissionsView::heightForWidth(int w) const {
    return layout_->totalHeightForWidth(w);
}

QSize PermissionsView::sizeHint() const {
    return {width, heightForWidth(width)};
}

// Builds one permission line with its own settings button. `name` must end in a colon and a space,
// as the state is appended to it: "Accessibility: " becomes "Accessibility: granted".
// `missingText` is shown only without the grant.
QWidget* PermissionsView::statusRow(const QString& name, bool granted, const QString& missingText,
                                    Platform::SettingsPane pane) {
    auto* settings = new QPushButton(
        QString::fromStdString(model_.words().text(Platform::Phrase::permissionSettingsButton)));
    settings->setObjectName(statusButtonName);
    QObject::connect(settings, &QPushButton::clicked, this, [this, pane] {
        // An unset `openPane_` counts as a page that could not be opened. Failure records the
        // pane, which makes the page show the manual steps; success clears whatever an earlier
        // attempt left.
        const bool opened = openPane_ && openPane_(pane);
        model_.unopenedPane = opened ? std::nullopt : std::optional(pane);
    });
    return new Row(granted ? "checkmark" : "xmark", granted ? Colours::green() : Colours::red(),
                   name + (granted ? "granted" : "missing"), granted ? QString() : missingText, settings);
}

// Lays the buttons out left to right in the order of `entries`. Both indexes count from 0, and a
// `disabledIndex` of -1 matches no entry, so all stay enabled. One button may be default and
// disabled at once; Return then presses nothing.
QWidget* PermissionsView::buttonRow(const std::vector<std::pair<QString, std::function<void()>>>& entries,
                                    int defaultIndex, int disabledIndex) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 0);
    h->setSpacing(10);
    // The stretch comes first and takes the spare width, which pushes the buttons to the right
    // edge.
    h->addStretch(1);
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        auto* b = new QPushButton(entries[i].first, row);
        b->setDefault(i == defaultIndex);
        b->setAutoDefault(i == defaultIndex);
        b->setEnabled(i != disabledIndex);
        // A default button's frame looks as a focused one's: the ring tells which has the keyboard.
        FocusRing::attach(b);
        // Copied because `entries` is usually a temporary of the caller and is gone long before
        // the press.
        const auto action = entries[i].second;
        QObject::connect(b, &QPushButton::clicked, row, [action] { action(); });
        h->addWidget(b);
    }
    return row;
}

namespace {

QLabel* permissionsParagraph(const QString& text) {
    auto* p = paragraph(text);
    p->setContentsMargins(4, 0, 4, 0);
    return p;
}

QWidget* permissionsHeading(const QString& title, const QString& subtitle) {
    return heading(title, subtitle, 6);
}

} // namespace

// Fills a fresh page for the model's current value. A new PermissionsPage value needs a case here,
// or its page comes out empty.
QWidget* PermissionsView::buildPage() {
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    switch (model_.page()) {
    case PermissionsPage::welcome:
        addWelcomePage(v);
        break;
    case PermissionsPage::accessibility:
        addAccessibilityPage(v);
        break;
    case PermissionsPage::screenRecording:
        addScreenRecordingPage(v);
        break;
    case PermissionsPage::done:
        addDonePage(v);
        break;
    }
    return page;
}

QString PermissionsView::said(Platform::Phrase phrase) const {
    return QString::fromStdString(model_.words().text(phrase));
}

void PermissionsView::addSaid(QVBoxLayout* v, Platform::Phrase phrase) const {
    // A sentence this desktop leaves out leaves no empty paragraph behind.
    if (!model_.words().leavesOut(phrase)) v->addWidget(permissionsParagraph(said(phrase)));
}

QString PermissionsView::manualSteps(Platform::SettingsPane pane) const {
    return QString::fromStdString(PermissionsText::manualInstructions(pane, model_.words()));
}

void PermissionsView::addWelcomePage(QVBoxLayout* v) {
    // `m` refers to the model itself, so the button lambdas that capture it by reference stay
    // valid after this function returns. Capturing a true local that way would not.
    PermissionsModel& m = model_;
    const auto add = [v](QWidget* w) { v->addWidget(w); };
    add(permissionsHeading("Welcome to Tavrelin",
                           "Tavrelin gives every display and every desktop its own dock. "
                           "Each dock shows only the apps that have windows on that screen."));
    auto* group = new Group("Privacy");
    for (const auto& [symbol, statement] : PermissionsText::promises(m.words()))
        group->addRow(
            new Row(QString::fromStdString(symbol), Colours::blue(), QString::fromStdString(statement)));
    add(group);
    add(permissionsParagraph(
        "Tavrelin uses two permissions. The first is required. The second is optional."));
    add(buttonRow({{"Continue", [&m] { m.goNext(); }}}, 0));
}

void PermissionsView::addAccessibilityPage(QVBoxLayout* v) {
    PermissionsModel& m = model_;
    const auto add = [v](QWidget* w) { v->addWidget(w); };
    add(permissionsHeading("Accessibility", "Required"));
    auto* group = new Group;
    group->addRow(statusRow("Accessibility: ", m.accessibilityGranted(),
                            said(Platform::Phrase::accessibilityGrantHint),
                            Platform::SettingsPane::accessibility));
    add(group);
    addSaid(v, Platform::Phrase::accessibilityUse);
    add(permissionsParagraph("It is not used to read what you type or the contents of your windows."));
    // An empty optional equals no pane, and a failure on the other permission's pane is not
    // explained here.
    if (m.unopenedPane() == Platform::SettingsPane::accessibility)
        add(label(manualSteps(Platform::SettingsPane::accessibility), calloutFont(), Colours::orange()));
    // Without the grant, Continue is at index 1 as both default and disabled: Return does nothing,
    // and the person has to click Grant Access. Once a poll finds the grant, the rebuilt page
    // offers Continue alone, enabled.
    if (!m.accessibilityGranted())
        add(buttonRow(
            {{"Grant Access\u2026", [&m] { m.requestAccessibility(); }}, {"Continue", [&m] { m.goNext(); }}},
            1, 1));
    else
        add(buttonRow({{"Continue", [&m] { m.goNext(); }}}, 0));
}

void PermissionsView::addScreenRecordingPage(QVBoxLayout* v) {
    PermissionsModel& m = model_;
    const auto add = [v](QWidget* w) { v->addWidget(w); };
    const bool granted = m.screenRecordingGranted();
    add(permissionsHeading("Screen Recording", "Optional"));
    auto* group = new Group;
    group->addRow(statusRow("Screen Recording: ", granted,
                            "Without it, the hover panel shows a cross in place of window pictures.",
                            Platform::SettingsPane::screenRecording));
    add(group);
    add(permissionsParagraph(
        "This permission is used only for the small window pictures in the hover panel. All other "
        "features work without it."));
    addSaid(v, Platform::Phrase::screenRecordingSystemWording);
    addSaid(v, Platform::Phrase::screenRecordingReconfirm);
    if (!granted) addSaid(v, Platform::Phrase::screenRecordingQuitAndReopen);
    if (!granted && m.showRestart()) addSaid(v, Platform::Phrase::screenRecordingRestartHint);
    if (m.unopenedPane() == Platform::SettingsPane::screenRecording)
        add(label(manualSteps(Platform::SettingsPane::screenRecording), calloutFont(), Colours::orange()));
    if (m.restartFailed())
        add(label("Tavrelin could not restart itself. Quit Tavrelin and open it again.", calloutFont(),
                  Colours::red()));
    const auto grant = [&m] { m.grantScreenRecording(); };
    // The default index is 1 in both rows without the grant, but it names different buttons:
    // Restart Tavrelin once a restart is offered, Grant Access before that. Adding or reordering
    // entries means checking this index, since Return follows it.
    if (granted)
        add(buttonRow({{"Continue", [&m] { m.goNext(); }}}, 0));
    else if (m.showRestart())
        add(buttonRow({{"Continue Without Previews", [&m] { m.continueWithoutPreviews(); }},
                       {"Restart Tavrelin", [&m] { m.restart(); }},
                       {"Grant Access\u2026", grant}},
                      1));
    else
        add(buttonRow({{"Continue Without Previews", [&m] { m.continueWithoutPreviews(); }},
                       {"Grant Access\u2026", grant}},
                      1));
}

void PermissionsView::addDonePage(QVBoxLayout* v) {
    PermissionsModel& m = model_;
    const auto add = [v](QWidget* w) { v->addWidget(w); };
    add(permissionsHeading("Setup Complete", QString::fromStdString(m.doneSubtitle())));
    auto* group = new Group;
    group->addRow(statusRow("Accessibility: ", m.accessibilityGranted(),
                            "Required. Without it, clicking an icon only activates the app.",
                            Platform::SettingsPane::accessibility));
    group->addRow(
        statusRow("Screen Recording: ", m.screenRecordingGranted(),
                  "Optional. Without it, the hover panel shows a cross in place of window pictures.",
                  Platform::SettingsPane::screenRecording));
    add(group);
    // This page has a settings button for each permission, so the steps shown are for whichever
    // pane failed to open.
    if (const auto pane = m.unopenedPane()) add(label(manualSteps(*pane), calloutFont(), Colours::orange()));
    add(buttonRow({{"Start Using Tavrelin",
                    [&m] {
                        // Checked at the press, not when the page is built, so the handler may be
                        // set later; without one the press does nothing.
                        if (m.onFinish) m.onFinish();
                    }}},
                  0));
}

// Children are found in order of creation, which buttonRow() makes the order from left to right.
// The settings buttons of the status rows are left out by their object name.
std::vector<QPushButton*> PermissionsView::buttons() const {
    std::vector<QPushButton*> out;
    if (!page_) return out;
    for (auto* b : page_->findChildren<QPushButton*>())
        if (b->objectName() != statusButtonName) out.push_back(b);
    return out;
}

// Visibility is asked relative to this view, so the press works even while the window is hidden. A
// disabled default button gives false, and the window's key filter then lets the key pass on.
bool PermissionsView::pressDefaultButton() {
    for (QPushButton* b : buttons())
        if (b->isDefault() && b->isEnabled() && b->isVisibleTo(this)) {
            // The press may replace the page, so the search ends here and does not go on through
            // buttons of the old one.
            b->click();
            return true;
        }
    return false;
}

// Searches the status rows' settings buttons too, unlike buttons(). Where a title repeats, as with
// the two settings buttons of the last page, the first one found is returned.
QPushButton* PermissionsView::button(const QString& title) const {
    if (!page_) return nullptr;
    for (auto* b : page_->findChildren<QPushButton*>())
        if (b->text() == title) return b;
    return nullptr;
}

QStringList PermissionsView::texts() const {
    QStringList out;
    if (!page_) return out;
    // Labels hidden within the page or without text are skipped; as visibility is relative to the
    // page, a hidden window still gives its texts.
    for (auto* l : page_->findChildren<QLabel*>())
        if (l->isVisibleTo(page_) && !l->text().isEmpty()) out << l->text();
    return out;
}
