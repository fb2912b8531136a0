/*
 * Builds the pages of the setup window and the cards and rows they are made of. A page's
 * constructor creates its widgets, connects them to the model and ends with `refresh()`, which
 * copies the model's state into the widgets and can be repeated at any time. Input takes the other
 * way: a handler passes the choice to the model, and the marks and texts follow at the next
 * refresh. The pages work on a model that cannot be copied, so it must outlive them.
 */
#include "Setup/SetupScreens.h"

#include <cmath>

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Settings/SettingRanges.h"
#include "Setup/SetupFeature.h"
#include "Setup/SetupText.h"
#include "UI/AccessibleName.h"
#include "UI/FocusRing.h"
#include "UI/Permissions/PermissionsText.h"
#include "UI/Settings/LoginItemText.h"

using namespace GuideWidgets;

namespace {

// Gives `w` its layout, so `w` must not have one yet: Qt refuses a second. The margins are zero so
// that blocks nested in one another keep a common left edge.
QVBoxLayout* setupColumn(QWidget* w, int spacing) {
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(spacing);
    return v;
}

// A box without text would reach assistive tools unnamed, so it gets a general name; the startup
// step, which passes no text, then replaces it with a specific one.
QCheckBox* setupSwitch(const QString& text, QWidget* parent = nullptr) {
    auto* box = new QCheckBox(text, parent);
    box->setAccessibleName(text.isEmpty() ? QString("Switch") : text);
    return box;
}

} // namespace

// Disclosure --------------------------------------------------------------------------------------

SetupDisclosure::SetupDisclosure(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    // Room for the focus ring around the chevron and the title.
    h->setContentsMargins(4, 4, 4, 4);
    h->setSpacing(8);
    chevron_ = new Symbol("chevron.right", Colours::secondaryText(), 14, this);
    h->addWidget(chevron_);
    h->addWidget(label(title, headlineFont(), Qt::black, this), 1);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    // Pressing through assistive tools takes the same path as the mouse: it only calls `onToggle`.
    // The owner answers with `setOpen`, so the row never opens by itself.
    button_ = AccessibleButton::attach(this, {[this] {
                                                  if (onToggle) onToggle();
                                              },
                                              {},
                                              [this] { return open_; }});
    // Comes last because `setOpen` uses both the chevron and `button_`.
    setOpen(false);
}

void SetupDisclosure::setOpen(bool open) {
    const bool changed = open != open_;
    open_ = open;
    chevron_->setRotation(open ? 90 : 0);
    // Owners may call this on every refresh, so the state is announced only when it differs. The
    // empty description lets the first call from the constructor through, which would otherwise
    // leave a closed row without "Collapsed".
    if (changed || accessibleDescription().isEmpty()) {
        setAccessibleDescription(open ? "Expanded" : "Collapsed");
        button_->stateChanged();
    }
}

void SetupDisclosure::mouseReleaseEvent(QMouseEvent* event) {
    // The whole row counts, the blank after the title too.
    if (rect().contains(event->position().toPoint()) && onToggle) onToggle();
}

void SetupDisclosure::paintEvent(QPaintEvent*) {
    // The chevron and the title are child widgets that paint themselves; only the focus ring is
    // drawn here.
    if (!hasFocus()) return;
    QPainter p(this);
    FocusRing::draw(p, rect(), 6);
}

// Mode step ---------------------------------------------------------------------------------------

SetupModeCard::SetupModeCard(OperatingMode mode, const QString& symbol, const QString& title,
                             const QString& summary, QWidget* parent)
    : Card(parent), mode_(mode) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->addWidget(new Symbol(symbol, Colours::accent(), 28, this));
    top->addStretch(1);
    mark_ = new Symbol("circle", Colours::secondaryText(), 20, this);
    top->addWidget(mark_);
    v->addLayout(top);
    v->addWidget(label(title, headlineFont(), Qt::black, this));
    v->addWidget(label(summary, calloutFont(), Colours::secondaryText(), this));
    // Takes up the spare height below the summary, so the texts stay at the top when the card is
    // taller than they need, for example at its minimum of 112.
    v->addStretch(1);
    setMinimumHeight(112);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    // Reports the card as a button with a selected state; the last entry, which the disclosure
    // uses for its open state, is left empty.
    button_ = AccessibleButton::attach(this, {[this] {
                                                  if (onClick) onClick();
                                              },
                                              [this] { return selected_; },
                                              {}});
    // Sets the first look of the mark and the border, so it has to follow the creation of `mark_`
    // and `button_`.
    setSelected(false);
}

void SetupModeCard::setSelected(bool selected) {
    // The look is set again on every call, which does no harm; only the announcement to assistive
    // tools depends on a real change, so that a refresh with the same mode stays silent.
    const bool changed = selected != selected_;
    selected_ = selected;
    mark_->setName(selected ? "checkmark.circle.fill" : "circle");
    mark_->setColour(selected ? Colours::accent() : Colours::secondaryText());
    setBorder(selected ? Colours::accent() : Colours::separator(), selected ? 2 : 0.5);
    if (changed) button_->stateChanged();
}

void SetupModeCard::mouseReleaseEvent(QMouseEvent* event) {
    // As in the disclosure, a release outside the card cancels the click. The card does not select
    // itself: it waits for `setSelected` from the step's refresh.
    if (rect().contains(event->position().toPoint()) && onClick) onClick();
}

SetupModeStep::SetupModeStep(SetupModel& model, const QPixmap& appIcon, QWidget* parent)
    : SetupScreen(model, parent) {
    auto* v = setupColumn(this, 16);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(14);
    auto* icon = new QLabel(this);
    icon->setFixedSize(64, 64);
    // Without an icon of its own from the desktop the title row starts with the heading.
    if (!appIcon.isNull())
        icon->setPixmap(appIcon.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // A hidden label takes no room in the row. A shown one keeps the picture's proportions within
    // 64 × 64: a 128 × 64 picture becomes 64 × 32.
    icon->setVisible(!appIcon.isNull());
    titleRow->addWidget(icon);
    titleRow->addWidget(
        heading("Choose a Mode",
                "Tavrelin offers two modes. You can change the mode at any time in Tavrelin Settings."),
        1);
    v->addLayout(titleRow);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(14);
    strict_ = new SetupModeCard(
        OperatingMode::strict, "lock.shield", "Strict Mode",
        "Ready to use without additional permissions. Clicking an icon brings the app to the front.", this);
    normal_ = new SetupModeCard(
        OperatingMode::normal, "macwindow.badge.plus", "Normal Mode",
        "Adds precise control of individual windows. Requires Accessibility permission.", this);
    for (auto* card : {strict_, normal_}) {
        // Only the flow learns of the choice. Both cards are then marked from the flow's mode in
        // `refresh`, so they cannot both end up selected.
        card->onClick = [this, card] { model_.flow.chooseMode(card->mode()); };
        cards->addWidget(card, 1, Qt::AlignTop);
    }
    v->addLayout(cards);
    v->addWidget(makeComparison());
    v->addWidget(paragraph(
        "Strict Mode requires no permissions. Normal Mode requires Accessibility permission. Screen "
        "Recording permission is optional in both modes and is used only for window previews and "
        "window titles."));
    auto* note = new Group({}, this);
    note->addRow(new Row("checkmark.shield", Colours::green(),
                         QString::fromStdString(model_.words().text(Platform::Phrase::strictModeNote))));
    strictNote_ = note;
    v->addWidget(note);
    // Has to stay behind the creation of both cards and the note, all of which it touches.
    refresh();
}

QWidget* SetupModeStep::makeComparison() {
    // The comparison of the two modes.
    auto* compare = new QWidget(this);
    auto* cv = setupColumn(compare, 6);
    auto* compareTitle = label("Differences Between the Modes", headlineFont(), Qt::black, compare);
    compareTitle->setContentsMargins(4, 0, 0, 0);
    cv->addWidget(compareTitle);
    auto* table = new Card(compare);
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(12, 6, 12, 6);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(6);
    QFont headerFont = captionFont();
    headerFont.setWeight(QFont::DemiBold);
    // Row 0 holds the headers and each feature takes two rows more, a line and then its text: the
    // first feature uses rows 1 and 2, the second rows 3 and 4.
    int row = 0;
    for (const char* header : {"Strict", "Normal"}) {
        auto* l = label(header, headerFont, Colours::secondaryText(), table);
        l->setAlignment(Qt::AlignCenter);
        l->setFixedWidth(70);
        // The title column, 0, has no header. The first letter tells the two headers apart:
        // "Strict" goes to column 1, "Normal" to column 2.
        grid->addWidget(l, row, header[0] == 'S' ? 1 : 2);
    }
    for (const auto& feature : SetupFeature::all(model_.words())) {
        ++row;
        auto* line = new QFrame(table);
        line->setFixedHeight(1);
        line->setStyleSheet(QString("background: %1;").arg(Colours::separator().name()));
        // Spans all three columns; the increment inside the call moves on to the feature's text
        // row, which the title and both marks share.
        grid->addWidget(line, row++, 0, 1, 3);
        grid->addWidget(label(QString::fromStdString(feature.title), calloutFont(), Qt::black, table), row,
                        0);
        int column = 1;
        // The order strict, normal must match the headers, since the column is just counted up
        // from 1.
        for (bool included : {feature.strict, feature.normal}) {
            auto* mark = new Symbol(included ? "checkmark.circle.fill" : "minus",
                                    included ? Colours::green() : Colours::secondaryText(), 16, table);
            // The mark is a picture only, so its meaning is given in words for screen readers.
            mark->setAccessibleName(included ? "Included" : "Not included");
            auto* cell = new QWidget(table);
            // The same 70 as the header above it, so that the centred mark stands under the
            // centred word.
            cell->setFixedWidth(70);
            auto* ch = new QHBoxLayout(cell);
            ch->setContentsMargins(0, 0, 0, 0);
            ch->addWidget(mark, 0, Qt::AlignCenter);
            grid->addWidget(cell, row, column++);
        }
    }
    // The titles take all the width that the two fixed columns leave.
    grid->setColumnStretch(0, 1);
    cv->addWidget(table);
    return compare;
}

void SetupModeStep::refresh() {
    // The mode is optional. Before a choice is made it equals neither value, so both cards are
    // unselected and the note is hidden.
    const auto mode = model_.flow.mode();
    strict_->setSelected(mode == OperatingMode::strict);
    normal_->setSelected(mode == OperatingMode::normal);
    strictNote_->setVisible(mode == OperatingMode::strict);
}

// Permissions step --------------------------------------------------------------------------------

SetupPermissionCard::SetupPermissionCard(const Content& content, std::function<void()> action,
                                         QWidget* parent)
    : Card(parent) {
    // The parts are stacked from top to bottom, and everything that `setGranted` switches must
    // exist before the call at the end. The card holds no permission state of its own; it shows
    // whatever it was last told.
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(8);
    v->addLayout(makeHeader(content, std::move(action)));
    v->addWidget(label(content.shortText, calloutFont(), Colours::secondaryText(), this));

    disclosure_ = new SetupDisclosure("More About This Permission", this);
    v->addWidget(disclosure_);
    details_ = new QWidget(this);
    auto* dv = setupColumn(details_, 8);
    // An empty paragraph gets no label, so a text that is left blank makes no gap among the
    // details.
    for (const auto& p : content.paragraphs)
        if (!p.isEmpty()) dv->addWidget(label(p, calloutFont(), Colours::secondaryText(), details_));
    details_->setVisible(false);
    v->addWidget(details_);
    // The card itself keeps whether the details are open, as the model has no part in it. The row
    // is switched first, because the second line reads its new state.
    disclosure_->onToggle = [this] {
        disclosure_->setOpen(!disclosure_->isOpen());
        details_->setVisible(disclosure_->isOpen());
    };

    // Without this text `note_` is not created, which is why `setGranted` tests it. The
    // Accessibility card is such a case.
    if (!content.grantedNote.isEmpty()) {
        note_ = new QWidget(this);
        auto* nh = new QHBoxLayout(note_);
        nh->setContentsMargins(0, 0, 0, 0);
        nh->setSpacing(6);
        nh->addWidget(new Symbol("info.circle", Colours::secondaryText(), 13, note_), 0, Qt::AlignTop);
        nh->addWidget(label(content.grantedNote, calloutFont(), Colours::secondaryText(), note_), 1);
        v->addWidget(note_);
    }

    v->addWidget(makeMissingColumns(content.missing));
    // Holds the way to a settings page that could not be opened; it stays hidden until
    // `setManualInstructions` brings a text.
    manual_ = label({}, calloutFont(), Colours::orange(), this);
    manual_->setVisible(false);
    v->addWidget(manual_);
    setGranted(false);
}

QHBoxLayout* SetupPermissionCard::makeHeader(const Content& content, std::function<void()> action) {
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* symbol = new Symbol(content.symbol, Colours::accent(), 22, this);
    header->addWidget(symbol);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(label(content.name, headlineFont(), Qt::black, this));
    names->addWidget(label(content.tag, captionFont(), Colours::secondaryText(), this));
    // The names take the spare width, which pushes the "Allowed" row and the button to the right
    // edge.
    header->addLayout(names, 1);
    allowedRow_ = new QWidget(this);
    auto* ah = new QHBoxLayout(allowedRow_);
    ah->setContentsMargins(0, 0, 0, 0);
    ah->setSpacing(4);
    ah->addWidget(new Symbol("checkmark.circle.fill", Colours::green(), 14, allowedRow_));
    allowed_ = label("Allowed", QFont(), Colours::green(), allowedRow_);
    // A label that wraps could be squeezed by the names beside it; this word stays on one line.
    allowed_->setWordWrap(false);
    ah->addWidget(allowed_);
    header->addWidget(allowedRow_);
    button_ = new QPushButton(content.settingsButton, this);
    // The handler keeps its own copy of `action`, so it outlasts this call. It is called without a
    // test, so callers must pass a function that is not empty.
    QObject::connect(button_, &QPushButton::clicked, this, [action] { action(); });
    header->addWidget(button_);
    return header;
}

QWidget* SetupPermissionCard::makeMissingColumns(const QStringList& missing) {
    // What does not work without it, in two columns; the first takes the odd one.
    missing_ = new QWidget(this);
    auto* mh = new QHBoxLayout(missing_);
    mh->setContentsMargins(0, 0, 0, 0);
    mh->setSpacing(12);
    const int n = static_cast<int>(missing.size());
    // Rounds up: five entries give 6 / 2 = 3, so the first column takes 0 to 2 and the second 3
    // and 4. With one entry the second column is empty but keeps its half of the width; with none
    // both are empty.
    const int first = (n + 1) / 2;
    for (int c = 0; c < 2; ++c) {
        auto* column = new QWidget(missing_);
        auto* cv = setupColumn(column, 4);
        for (int i = c == 0 ? 0 : first; i < (c == 0 ? first : n); ++i) {
            auto* entry = new QWidget(column);
            auto* eh = new QHBoxLayout(entry);
            eh->setContentsMargins(0, 0, 0, 0);
            eh->setSpacing(6);
            eh->addWidget(new Symbol("xmark.circle.fill", Colours::red(), 12, entry), 0, Qt::AlignTop);
            eh->addWidget(label(missing[i], calloutFont(), Colours::red(), entry), 1);
            cv->addWidget(entry);
            (c == 0 ? columns_.first : columns_.second) << missing[i];
        }
        // Keeps the entries at the top when the other column is taller.
        cv->addStretch(1);
        mh->addWidget(column, 1);
    }
    return missing_;
}

// The "Allowed" row and the list of what is missing are never shown together. The settings button
// is left alone and stays in both states. The note exists only on a card whose content has one.
void SetupPermissionCard::setGranted(bool granted) {
    allowedRow_->setVisible(granted);
    if (note_) note_->setVisible(granted);
    missing_->setVisible(!granted);
}

void SetupPermissionCard::setManualInstructions(const QString& text) {
    // An empty text is the signal to hide the line, so `refresh` can call this for both cards
    // without a test of its own.
    manual_->setText(text);
    manual_->setVisible(!text.isEmpty());
}

SetupPermissionsContent::SetupPermissionsContent(SetupModel& model, QWidget* parent)
    : SetupScreen(model, parent) {
    auto* v = setupColumn(this, 16);
    v->addWidget(label("Allow Permissions", titleFont(), Qt::black, this));
    const auto list = [](const std::vector<std::string>& items) {
        QStringList out;
        for (const auto& s : items)
            out << QString::fromStdString(s);
        return out;
    };
    // A reference into the model, which `say` holds on to as well; both are used only while the
    // constructor runs.
    const Platform::DesktopWords& words = model_.words();
    const auto say = [&words](Platform::Phrase phrase) { return QString::fromStdString(words.text(phrase)); };
    // The fields are filled by position, so their order must follow `Content`. The empty braces
    // before the button's text stand for the note shown once permission is granted, which this
    // card does not have.
    SetupPermissionCard::Content ax{
        "accessibility",
        "Accessibility",
        "Required",
        "Brings the right window to the front, shows minimized windows and notification badges.",
        {say(Platform::Phrase::setupAccessibilityUse),
         "Tavrelin does not read your keystrokes or the contents of your windows.",
         say(Platform::Phrase::setupAccessibilitySystemWording)},
        list(SetupText::accessibilityMissingFeatures(words)),
        {},
        say(Platform::Phrase::openSystemSettingsButton)};
    SetupPermissionCard::Content sr{"record.circle",
                                    "Screen Recording",
                                    "Optional",
                                    "Shows window previews and window titles.",
                                    {say(Platform::Phrase::setupScreenRecordingUse)},
                                    list(SetupText::screenRecordingMissingFeatures()),
                                    say(Platform::Phrase::setupScreenRecordingGrantedNote),
                                    say(Platform::Phrase::openSystemSettingsButton)};
    // The buttons only pass the request on. What comes of it, a grant or a page that would not
    // open, reaches the cards through the model in `refresh`.
    accessibility_ = new SetupPermissionCard(
        ax, [this] { model_.requestAccessibility(); }, this);
    screen_ = new SetupPermissionCard(
        sr, [this] { model_.requestScreenRecording(); }, this);
    v->addWidget(accessibility_);
    v->addWidget(screen_);
    refresh();
}

// The two states come from different places: Accessibility from the flow, Screen Recording from
// the model's own field.
void SetupPermissionsContent::refresh() {
    accessibility_->setGranted(model_.flow.accessibilityGranted());
    screen_->setGranted(model_.screenRecordingGranted());
    // Holds one page at most, so at most one card shows instructions. The other gets an empty
    // text, which also removes instructions left from an earlier attempt.
    const auto pane = model_.unopenedPane();
    const auto manual = [&](Platform::SettingsPane p) {
        return pane == p ? QString::fromStdString(PermissionsText::manualInstructions(p, model_.words()))
                         : QString();
    };
    accessibility_->setManualInstructions(manual(Platform::SettingsPane::accessibility));
    screen_->setManualInstructions(manual(Platform::SettingsPane::screenRecording));
}

// Appearance step ---------------------------------------------------------------------------------

SetupAppearanceStep::SetupAppearanceStep(SetupModel& model, QWidget* parent) : SetupScreen(model, parent) {
    // The blocks are made by separate methods, but `refresh` reaches into all of them, so it is
    // called only after the last one is built.
    auto* v = setupColumn(this, 16);
    v->addWidget(
        heading("Appearance and Behavior",
                "The bars shown during setup are samples. Changes take effect immediately, and you can "
                "adjust them at any time in Tavrelin Settings."));
    v->addWidget(makeMainDisplayBlock());
    auto* columns = new QHBoxLayout;
    columns->setSpacing(20);
    columns->addWidget(makePositionColumn(), 0, Qt::AlignTop);
    auto* behaviour = new QWidget(this);
    auto* bv = setupColumn(behaviour, 14);
    bv->addWidget(makeHidingBlock(behaviour));
    bv->addWidget(makeStyleBlock(behaviour));
    bv->addStretch(1);
    // Takes the width that remains beside the position column, which is fixed at 230 and aligned
    // to the top.
    columns->addWidget(behaviour, 1);
    v->addLayout(columns);
    v->addWidget(makeSizeBlock());
    refresh();
}

QWidget* SetupAppearanceStep::makeMainDisplayBlock() {
    auto* mainBlock = new QWidget(this);
    auto* mv = setupColumn(mainBlock, 6);
    main_ = setupSwitch("Show bar on main display", mainBlock);
    mv->addWidget(main_);
    mv->addWidget(paragraph(QString::fromStdString(model_.words().text(Platform::Phrase::mainDisplayBarHint)),
                            mainBlock));
    // `toggled` also fires when code sets the box, so `refresh` has to block it to avoid writing
    // the model's own value back.
    QObject::connect(main_, &QCheckBox::toggled, this, [this](bool on) { model_.setShowBarOnMain(on); });
    return mainBlock;
}

QWidget* SetupAppearanceStep::makePositionColumn() {
    auto* positionColumn = new QWidget(this);
    positionColumn->setFixedWidth(230);
    auto* pv = setupColumn(positionColumn, 6);
    pv->addWidget(label("Bar Position", headlineFont(), Qt::black, positionColumn));
    // Stays empty here: the entries are the model's displays, which can change, so `refresh` fills
    // it.
    displays_ = new QComboBox(positionColumn);
    AccessibleName::set(displays_, "Display");
    pv->addWidget(displays_);
    picker_ = new SetupPositionPicker(positionColumn);
    // The picker does not mark the clicked position; the mark comes back from the model through
    // `selectedPosition`.
    picker_->onSelect = [this](const SnapPosition& p) { model_.choosePosition(p); };
    pv->addWidget(picker_);
    different_ = paragraph("Different for each display", positionColumn);
    pv->addWidget(different_);
    pv->addWidget(
        paragraph("Choose where the bar appears. Choosing a position for all displays replaces the position "
                  "of every display. To give one display its own position, select that display first.",
                  positionColumn));
    pv->addStretch(1);
    // `activated` fires only for a choice by the user, not when `refresh` rebuilds the list. The
    // first entry carries no data, so its invalid id means all displays; each other entry carries
    // its display's id.
    QObject::connect(displays_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = displays_->itemData(index);
        model_.setTarget(id.isValid() ? SetupPositionTarget::of(id.toUInt()) : SetupPositionTarget::all());
    });
    return positionColumn;
}

QWidget* SetupAppearanceStep::makeHidingBlock(QWidget* parent) {
    auto* hidingBlock = new QWidget(parent);
    auto* hv = setupColumn(hidingBlock, 6);
    auto* hidingTitle = label("Hiding", headlineFont(), Qt::black, hidingBlock);
    hv->addWidget(hidingTitle);
    hiding_ = new QComboBox(hidingBlock);
    AccessibleName::byLabel(hiding_, hidingTitle);
    // Each entry carries its mode as a number. The handler and `refresh` both go by that number
    // and not by the index, so the entries can be reordered without changing what they mean.
    hiding_->addItem("Always visible", static_cast<int>(HidingMode::off));
    hiding_->addItem("Auto-hide", static_cast<int>(HidingMode::autoHide));
    hiding_->addItem("Hide when covered", static_cast<int>(HidingMode::hideWhenCovered));
    hv->addWidget(hiding_);
    fade_ = new QCheckBox("Fade until hovered", hidingBlock);
    hv->addWidget(fade_);
    hv->addWidget(
        paragraph("Auto-hide keeps the bars hidden until you move the pointer to the edge of the screen "
                  "where they appear. Hide when covered hides the bars while a window overlaps them.",
                  hidingBlock));
    QObject::connect(hiding_, &QComboBox::activated, this, [this](int index) {
        model_.setHidingMode(static_cast<HidingMode>(hiding_->itemData(index).toInt()));
    });
    QObject::connect(fade_, &QCheckBox::toggled, this, [this](bool on) { model_.setFadeUntilHovered(on); });
    return hidingBlock;
}

QWidget* SetupAppearanceStep::makeStyleBlock(QWidget* parent) {
    auto* styleBlock = new QWidget(parent);
    auto* sv = setupColumn(styleBlock, 6);
    sv->addWidget(label("Style", headlineFont(), Qt::black, styleBlock));
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    glass_ = new QPushButton("Glass", styleBlock);
    solid_ = new QPushButton("Solid", styleBlock);
    // A button group is exclusive by default, so turning one segment on turns the other off.
    auto* group = new QButtonGroup(styleBlock);
    for (auto* b : {glass_, solid_}) {
        b->setCheckable(true);
        group->addButton(b);
        segments->addWidget(b);
    }
    segments->addStretch(1);
    sv->addLayout(segments);
    sv->addWidget(paragraph(QString::fromStdString(model_.words().text(Platform::Phrase::setupGlassCaption)),
                            styleBlock));
    // A click, Space and a screen reader's Toggle all turn a segment on; its choice is made then.
    for (auto* b : {glass_, solid_})
        QObject::connect(b, &QPushButton::toggled, this, [this, glass = b == glass_](bool on) {
            // One change fires twice, once for each segment, and only the one turned on counts.
            // Going from Glass to Solid, the "off" from Glass is ignored and the "on" from Solid
            // calls `setGlassEffect(false)`.
            if (on) model_.setGlassEffect(glass);
        });
    return styleBlock;
}

QWidget* SetupAppearanceStep::makeSizeBlock() {
    auto* sizeBlock = new QWidget(this);
    auto* zv = setupColumn(sizeBlock, 6);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(label("Icon Size", headlineFont(), Qt::black, sizeBlock));
    sizeRow->addStretch(1);
    sizeLabel_ = label({}, QFont(), Colours::secondaryText(), sizeBlock);
    // Keeps the number and its unit on one line beside the title.
    sizeLabel_->setWordWrap(false);
    sizeRow->addWidget(sizeLabel_);
    zv->addLayout(sizeRow);
    slider_ = new QSlider(Qt::Horizontal, sizeBlock);
    constexpr int step = int(IconSizeRange::step);
    slider_->setRange(int(IconSizeRange::smallest), int(IconSizeRange::largest));
    slider_->setSingleStep(step);
    // Arrow keys and page steps both move by one offered size, so they land on a stop; dragging
    // can land between two, which the handler below corrects.
    slider_->setPageStep(step);
    slider_->setTickInterval(step);
    slider_->setAccessibleName("Icon Size");
    zv->addWidget(slider_);
    QObject::connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // The slider stops only at the offered sizes.
        const int stop = static_cast<int>(IconSizeRange::snap(value));
        // Setting the value calls this handler again, this time with a stop. For a drag to 45 the
        // outer call sets 44 and returns, and the inner call stores 44, so the model never
        // receives a size between the stops.
        if (stop != value) {
            slider_->setValue(stop);
            return;
        }
        model_.setIconSize(stop);
    });
    return sizeBlock;
}

void SetupAppearanceStep::refresh() {
    // Without the blockers the lines below would run the handlers and send the model's values back
    // as if the user had chosen them. They hold until the method returns.
    const QSignalBlocker b1(main_), b2(displays_), b3(hiding_), b4(fade_), b5(slider_), b6(glass_),
        b7(solid_);
    main_->setChecked(model_.showBarOnMain());
    // The list is rebuilt each time because displays may have come or gone. Entry 0 is added
    // without data, which the handler of the list reads as "all".
    displays_->clear();
    displays_->addItem("Default for all displays");
    for (const auto& d : model_.displays())
        displays_->addItem(QString::fromStdString(d.name), QVariant::fromValue(d.id));
    // Stays at 0 when the target is all displays, and also when the target's display is no longer
    // in the list. The search starts at 1 because entry 0 has no id.
    int current = 0;
    if (const auto id = model_.target().display) {
        for (int i = 1; i < displays_->count(); ++i)
            if (displays_->itemData(i).toUInt() == *id) current = i;
    }
    displays_->setCurrentIndex(current);
    const auto selected = model_.selectedPosition();
    picker_->setSelection(selected);
    // Shown exactly when the picker has no mark, so an unmarked picker is explained.
    different_->setVisible(!selected);
    hiding_->setCurrentIndex(hiding_->findData(static_cast<int>(model_.hidingMode())));
    fade_->setChecked(model_.fadeUntilHovered());
    // An exclusive group refuses to switch off its checked button directly, so the line that sets
    // `true` does the work and clears the other segment. That holds in both directions, whichever
    // of the two comes first.
    glass_->setChecked(model_.glassEffect());
    solid_->setChecked(!model_.glassEffect());
    const double size = model_.iconSize();
    slider_->setValue(static_cast<int>(IconSizeRange::snap(size)));
    // Shows the stored size without its fraction, so 50.7 reads "50 pt" although the slider stands
    // at an offered size. A value that is not finite cannot be converted to a whole number, so the
    // fallback is shown for it.
    sizeLabel_->setText(QString("%1 pt").arg(
        static_cast<int>(std::isfinite(size) ? std::trunc(size) : IconSizeRange::fallback)));
    // Read with its unit, as the text beside it shows it; told to screen readers only when it changes.
    if (slider_->accessibleDescription() != sizeLabel_->text())
        slider_->setAccessibleDescription(sizeLabel_->text());
}

// Startup step ------------------------------------------------------------------------------------

SetupStartupStep::SetupStartupStep(SetupModel& model, QWidget* parent) : SetupScreen(model, parent) {
    // A change made in the system's settings while setup was open shows when the step appears.
    model_.refreshLoginStatus();
    auto* v = setupColumn(this, 16);
    const Platform::DesktopWords& words = model_.words();
    v->addWidget(heading(QString::fromStdString(words.text(Platform::Phrase::setupStartupTitle)),
                         QString::fromStdString(words.text(Platform::Phrase::setupStartupSubtitle))));
    auto* group = new Group({}, this);
    // The switch has no text of its own because the row beside it shows the title; the name for
    // assistive tools is therefore set by hand.
    login_ = setupSwitch({});
    login_->setAccessibleName("Open Tavrelin at login");
    loginRow_ = new Row("power", Colours::green(), "Open Tavrelin at login", " ", login_);
    group->addRow(loginRow_);
    errorRow_ = new Row("exclamationmark.triangle.fill", Colours::red(), " ");
    // What `addRow` returns for this row is kept, so that `refresh` can hide it together with the
    // row while there is no error.
    errorLine_ = group->addRow(errorRow_);
    // A desktop without an update service makes no promise of updates.
    if (!words.leavesOut(Platform::Phrase::setupAutomaticUpdates))
        group->addRow(new Row("arrow.triangle.2.circlepath", Colours::blue(),
                              QString::fromStdString(words.text(Platform::Phrase::setupAutomaticUpdates))));
    v->addWidget(group);
    QObject::connect(login_, &QCheckBox::toggled, this, [this](bool on) {
        // The switch shows the status read back once the change is made, not the old one on the way.
        changingLogin_ = true;
        model_.setOpenAtLogin(on);
        changingLogin_ = false;
        refresh();
    });
    // Beta versions come through an update service: where there is none, as in Settings, the
    // section that offers them is left out.
    if (!words.leavesOut(Platform::Phrase::betaVersionsCaption)) v->addWidget(makeExperimentalSection());
    // Works with or without the section above: where it was left out, `disclosure_` stays null and
    // `refresh` stops before the widgets that belong to it.
    refresh();
}

QWidget* SetupStartupStep::makeExperimentalSection() {
    auto* experimental = new QWidget(this);
    auto* ev = setupColumn(experimental, 6);
    disclosure_ = new SetupDisclosure("Experimental Features", experimental);
    // Unlike in the permission cards, the open state lives in the model. The click only flips it
    // there; the row and the group below it follow in `refresh`.
    disclosure_->onToggle = [this] { model_.experimentalOpen = !model_.experimentalOpen(); };
    ev->addWidget(disclosure_);
    auto* beta = new Group({}, experimental);
    beta_ = setupSwitch({});
    beta_->setAccessibleName("Get beta versions");
    beta->addRow(new Row("testtube.2", Colours::orange(), "Get beta versions", {}, beta_));
    beta->addRow(
        new Row("exclamationmark.triangle", Colours::orange(),
                "Beta versions provide early access to new features. They may be unstable, may not work "
                "properly, and can affect your experience with Tavrelin."));
    betaGroup_ = beta;
    ev->addWidget(beta);
    // Fires for changes made by code too, which is why `refresh` blocks `beta_` as well.
    QObject::connect(beta_, &QCheckBox::toggled, this, [this](bool on) { model_.setBetaUpdates(on); });
    return experimental;
}

void SetupStartupStep::refresh() {
    // `beta_` is null where the experimental section was left out; `QSignalBlocker` accepts a null
    // pointer and then does nothing.
    const QSignalBlocker b1(login_), b2(beta_);
    if (!changingLogin_) login_->setChecked(model_.openAtLogin());
    loginRow_->subtitleLabel()->setText(loginItemStatusText(model_.loginStatus(), model_.words()));
    loginRow_->subtitleLabel()->setVisible(true);
    const auto error = model_.loginError();
    // Without an error the text is emptied as well as hidden, so no old message remains in the
    // row.
    errorRow_->titleLabel()->setText(error ? QString::fromStdString(*error) : QString());
    errorRow_->setVisible(error.has_value());
    if (errorLine_) errorLine_->setVisible(error.has_value());
    // From here on everything belongs to the experimental section, so this test also covers
    // `betaGroup_` and `beta_`.
    if (!disclosure_) return;
    disclosure_->setOpen(model_.experimentalOpen());
    betaGroup_->setVisible(model_.experimentalOpen());
    beta_->setChecked(model_.betaUpdates());
}

// Done step ---------------------------------------------------------------------------------------

SetupDoneStep::SetupDoneStep(SetupModel& model, QWidget* parent) : SetupScreen(model, parent) {
    auto* v = setupColumn(this, 16);
    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(new Symbol("checkmark.seal.fill", Colours::green(), 40, this));
    top->addWidget(heading("Thank You for Choosing Tavrelin",
                           "Tavrelin is ready to use. Here is a summary of your choices."),
                   1);
    v->addLayout(top);
    auto* group = new Group({}, this);
    // The blank subtitles here and in the next row are placeholders; `refresh` fills them from the
    // model.
    modeRow_ = new Row("lock.shield", Colours::teal(), "Mode", " ");
    positionRow_ = new Row("dock.rectangle", Colours::blue(), "Bar Position", " ");
    group->addRow(modeRow_);
    group->addRow(positionRow_);
    v->addWidget(group);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    footer->addWidget(new Symbol("gearshape", Colours::secondaryText(), 16, this), 0, Qt::AlignTop);
    footer_ = paragraph(QString(), this);
    footer->addWidget(footer_, 1);
    v->addLayout(footer);
    refresh();
}

void SetupDoneStep::refresh() {
    const auto mode = model_.flow.mode();
    // The missing mode must be tested first: an empty optional is not equal to `strict` and would
    // otherwise be shown as "Normal Mode".
    const QString modeText = !mode                           ? QString()
                             : mode == OperatingMode::strict ? QString("Strict Mode")
                                                             : QString("Normal Mode");
    modeRow_->subtitleLabel()->setText(modeText);
    // Without a mode the row keeps only its title, with no blank line under it.
    modeRow_->subtitleLabel()->setVisible(!modeText.isEmpty());
    positionRow_->subtitleLabel()->setText(QString::fromStdString(model_.positionSummary()));
    positionRow_->subtitleLabel()->setVisible(true);
    // A status area may have come or gone since the step was made.
    footer_->setText(QString::fromStdString(model_.doneFooter()));
}
