/*
 * Lays out the bar pane: buildBar adds the plain switches and sliders and calls builders for
 * pinned apps, shortcuts, folders and display positions. Those four keep lists whose rows come
 * from the model; their sync closures remember the rows last laid out and rebuild only when they
 * differ. Row buttons change the stores or the model, not the widgets, and the list follows at a
 * later sync. The row closures copy the keys they need, because the model's rows can be replaced
 * while the widgets still exist.
 */
#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "Engine/Icons/IconImage.h"
#include "Model/SnapPosition.h"
#include "Platform/SystemLocations.h"
#include "Settings/FolderListStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/SettingRanges.h"
#include "Settings/ShortcutsListStore.h"
#include "UI/AccessibleName.h"
#include "UI/FocusRing.h"
#include "UI/Settings/SettingsBars.h"
#include "UI/Settings/SettingsBlocks.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Settings/SettingsSymbols.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsViewParts.h"
#include "UI/SystemFont.h"

namespace {

// A menu may be rebuilt from inside one of its own actions: the old actions go later.
void barClearMenu(QMenu* menu) {
    // actions() returns its list by value, so taking actions out of the menu does not disturb the
    // loop.
    for (QAction* a : menu->actions()) {
        menu->removeAction(a);
        a->deleteLater();
    }
}

// Fills a picker only when its entries changed, so choosing an entry never rebuilds the list the
// choice came from.
void barFillPicker(QComboBox* picker, const std::vector<std::string>& titles, int current) {
    // Clearing, filling and selecting all emit currentIndexChanged, whose handlers write the
    // choice into the model. Blocked, a refresh cannot change what is selected there.
    QSignalBlocker block(picker);
    // The count is compared first, which also keeps titles[i] within range; the loop ends at the
    // first text that differs.
    bool same = picker->count() == static_cast<int>(titles.size());
    for (int i = 0; same && i < picker->count(); ++i)
        same = picker->itemText(i).toStdString() == titles[i];
    if (!same) {
        picker->clear();
        for (const auto& t : titles)
            picker->addItem(QString::fromStdString(t));
    }
    // Set even when the entries stayed, since the selection may have moved by itself. An index of
    // -1 shows no entry as chosen.
    picker->setCurrentIndex(current);
}

/// A list row's move or remove button: drawn as its symbol, read as what it does to which row
/// (`spoken`), and ringed while the keyboard is on it, which a flat button does not show by itself.
QPushButton* barListButton(const std::string& symbol, const QString& help, const char* name,
                           const QString& spoken) {
    auto* b = new QPushButton(SettingsSymbols::glyph(symbol));
    b->setObjectName(name);
    b->setFlat(true);
    b->setToolTip(help);
    // The button's text is only a glyph, so a screen reader gets the full sentence instead.
    b->setAccessibleName(spoken);
    b->setFixedSize(24, 24);
    b->setAutoDefault(false);
    FocusRing::attach(b, 6);
    return b;
}

/// The move-up, move-down and remove buttons of the list row called `row`; `from` says where the
/// row is removed from ("from the bar").
struct BarListButtons {
    QPushButton *up, *down, *remove;
};

// The buttons are made without a parent, so the caller must add each to a layout or delete it. For
// row "Mail" and "from the bar", the remove button's tooltip is "Remove from the bar" and its
// spoken name "Remove Mail from the bar".
BarListButtons barListButtons(const QString& row, const QString& from) {
    return {barListButton("chevron.up", "Move up", "moveUp", "Move " + row + " up"),
            barListButton("chevron.down", "Move down", "moveDown", "Move " + row + " down"),
            barListButton("minus.circle", "Remove " + from, "remove", "Remove " + row + " " + from)};
}

QLabel* barListIcon(const Platform::ImageRef& image, int side, bool present) {
    auto* l = new QLabel;
    // The size is fixed before the image is looked at, so a row without an icon keeps the same gap
    // and its text stays in line with the others.
    l->setFixedSize(side, side);
    if (image && !image->argb.empty()) {
        const QImage q = IconImage::view(*image);
        QPixmap p =
            QPixmap::fromImage(q.scaled(side * 2, side * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // The picture holds twice the side in pixels and is drawn at half scale: side 28 gives 56
        // by 56 pixels shown at 28 points, sharp on dense screens.
        p.setDevicePixelRatio(2);
        l->setPixmap(p);
    }
    if (!present) {
        // An entry that is missing keeps its icon but fades it, to go with the "Not found" line of
        // barListText.
        auto* effect = new QGraphicsOpacityEffect(l);
        effect->setOpacity(0.4);
        l->setGraphicsEffect(effect);
    }
    return l;
}

QWidget* barListText(const QString& text, bool present, bool bold) {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    auto* name = new QLabel(text);
    if (bold) {
        QFont f = name->font();
        f.setWeight(QFont::DemiBold);
        name->setFont(f);
    }
    v->addWidget(name);
    // The second line exists only for a missing entry, so rows that are found stay one line high.
    if (!present) {
        auto* missing = new QLabel("Not found");
        missing->setObjectName("notFound");
        QFont f = missing->font();
        // Scaled from the label's own size, so the small line keeps its proportion when the system
        // font is larger.
        f = SystemFont::sized(f, SystemFont::points(f) * 0.85);
        missing->setFont(f);
        QPalette p = missing->palette();
        p.setColor(QPalette::WindowText, QColor(0xff, 0x3b, 0x30));
        missing->setPalette(p);
        v->addWidget(missing);
    }
    return w;
}

QWidget* barIndent() {
    auto* w = new QWidget;
    // Sets rows in from the left by 24 points; used for members of a pinned group and for the
    // lines of the Shortcuts editor.
    w->setFixedSize(24, 1);
    return w;
}

} // namespace

// The order of calls here is the order on screen, because each group is appended to the pane's
// layout. It also sets the order in which the sync closures run.
void SettingsView::buildBar() {
    auto& m = model_;
    // Main display, badges, icon size.
    auto* first = addGroup();
    first->add(new SettingsRow("display", "gray", "Show bar on main display",
                               makeSwitch(m.showBarOnMain, "showBarOnMain")));
    auto* badges = makeSwitch(m.showBadges, "showBadges");
    auto* badgeRow = first->add(new SettingsRow("bell.badge", "red", "Show notification badges", badges));
    // Strict mode is tested first, as it rules badges out whatever the permission says, and it
    // alone disables the switch. In the other mode a missing permission changes only the caption,
    // so the setting can be chosen before permission is granted.
    onSync([badgeRow, badges, &m] {
        const bool strict = m.operatingMode() == OperatingMode::strict;
        badges->setEnabled(!strict);
        if (strict)
            badgeRow->setSubtitle(
                QString("Not available in Strict Mode. To use this feature, choose Normal Mode in "
                        "General settings."));
        else if (m.accessibilityGranted())
            badgeRow->setSubtitle(QString::fromStdString(m.words().text(Platform::Phrase::badgesCaption)));
        else
            badgeRow->setSubtitle(
                QString("Badges can be read only when Accessibility permission is granted. See the "
                        "Permissions tab."));
    });
    first->add(
        sliderBlock("square.resize", "blue", "Icon size", m.iconSize, "iconSize",
                    int(IconSizeRange::smallest), int(IconSizeRange::largest), int(IconSizeRange::step),
                    [](double v) { return QString::number(std::isfinite(v) ? std::lround(v) : 0) + " pt"; }));

    buildPinned(layout_);

    // Recent apps.
    auto* recent = addGroup(QString("Recent apps"));
    recent
        ->add(new SettingsRow("clock.arrow.circlepath", "blue", "Show recent apps",
                              makeSwitch(m.showRecentApps, "showRecentApps")))
        ->setSubtitle(
            QString("Adds a stack icon after the app icons. It lists the most recent apps you opened that "
                    "are not currently running."));
    auto* count = recent->add(
        sliderBlock("number", "blue", "Number of recent apps", m.recentAppCount, "recentAppCount",
                    RecentAppCountRange::fewest, RecentAppCountRange::most, RecentAppCountRange::step,
                    [](double v) { return QString::number(std::isfinite(v) ? std::lround(v) : 0); }));
    // Finds the slider inside the block by the name passed to sliderBlock just above. The two
    // names must match, or the lookup gives null and the closure below would use it.
    auto* countSlider = count->findChild<QSlider*>("recentAppCount");
    // Only the slider is disabled; the chosen number stays in the model for when recent apps are
    // shown again.
    onSync([countSlider, &m] { countSlider->setEnabled(m.showRecentApps()); });

    // Extra icons and the Shortcuts editor.
    auto* extra = addGroup(QString("Extra icons"));
    extra->add(new SettingsRow("trash", "gray", "Show Trash", makeSwitch(m.showTrash, "showTrash")))
        ->setSubtitle(
            QString("Adds a Trash icon at the end of the bar. Drop files on it to move them to the Trash."));
    extra
        ->add(new SettingsRow("square.grid.2x2", "indigo", "Show Shortcuts",
                              makeSwitch(m.showShortcuts, "showShortcuts")))
        ->setSubtitle(QString::fromStdString(m.words().text(Platform::Phrase::shortcutsItemCaption)));
    // Goes into the group of the Show Shortcuts switch rather than one of its own, so the list
    // stands right below the switch it belongs to.
    buildShortcutsEditor(extra);

    buildFolders(layout_);

    // Hiding.
    auto* hiding = addGroup(QString("Hiding Options"));
    hiding->add(new SettingsRow("eye.slash", "indigo", "Hiding",
                                makePicker(m.hidingMode, "hidingMode",
                                           {{"Off", HidingMode::off},
                                            {"Auto-hide", HidingMode::autoHide},
                                            {"Hide when covered", HidingMode::hideWhenCovered}})));
    auto* strip = makeSwitch(m.leaveStrip, "leaveStrip");
    hiding->add(
        new SettingsRow("rectangle.bottomthird.inset.filled", "teal", "Leave a small strip visible", strip));
    // With hiding off there is no strip to leave. The switch is disabled but keeps its value, so
    // choosing a hiding mode again brings back the earlier choice.
    onSync([strip, &m] { strip->setEnabled(m.hidingMode() != HidingMode::off); });
    hiding->add(new SettingsRow("circle.lefthalf.filled", "purple", "Fade until hovered",
                                makeSwitch(m.fadeUntilHovered, "fadeUntilHovered")));

    buildPositions(layout_);
}

namespace {

/// One pinned app or group of the list, with its move and remove buttons.
QWidget* pinnedRowWidget(SettingsModel& m, const PinnedRow& r) {
    auto* row = new QWidget;
    row->setObjectName(QString::fromStdString("pinned:" + r.bundleID));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 6, 12, 6);
    h->setSpacing(10);
    // The indent marks the row as belonging to the group header above it.
    if (r.isGroupMember) h->addWidget(barIndent());
    if (r.isGroupHeader) {
        auto* icon = new QLabel(SettingsSymbols::glyph("rectangle.3.group"));
        icon->setFixedSize(28, 28);
        icon->setAlignment(Qt::AlignCenter);
        h->addWidget(icon);
    } else {
        // An app whose icon is not in the map passes a null image, and barListIcon leaves the
        // space blank.
        auto it = m.pinnedIcons.find(r.bundleID);
        h->addWidget(barListIcon(it == m.pinnedIcons.end() ? nullptr : it->second, 28, r.found));
    }
    h->addWidget(barListText(QString::fromStdString(r.name), r.found, r.isGroupHeader), 1);
    // Copied for the click handlers, because r refers to an element of the model's list, which can
    // be replaced while this row is still shown.
    const std::string id = r.bundleID;
    // The three buttons have no parent until the row's layout takes them. The loop at the end
    // relies on that: a button still without a parent was not used for this kind of row and is
    // deleted.
    const auto [up, down, remove] = barListButtons(QString::fromStdString(r.name), "from Tavrelin");
    // A single app gets all three buttons, a group header only the two for moving, and a group
    // member only the one for removing.
    if (!r.isGroupMember) {
        up->setEnabled(r.canMoveUp);
        // The bar's key is read at the click, not when the row is made. Two bars with equal lists
        // share the same row widgets, so a stored key could name the bar chosen earlier.
        QObject::connect(up, &QPushButton::clicked, row,
                         [&m, id] { m.bars().pinnedStore().moveUnit(id, -1, m.selectedBarKey()); });
        down->setEnabled(r.canMoveDown);
        QObject::connect(down, &QPushButton::clicked, row,
                         [&m, id] { m.bars().pinnedStore().moveUnit(id, 1, m.selectedBarKey()); });
        h->addWidget(up);
        h->addWidget(down);
    }
    // A header stands for a group and not for an app, so it gets no handler and no button for
    // unpinning.
    if (!r.isGroupHeader) {
        QObject::connect(remove, &QPushButton::clicked, row,
                         [&m, id] { m.bars().pinnedStore().unpin(id, m.selectedBarKey()); });
        h->addWidget(remove);
    }
    // A group's member is not moved on its own, and a group's header is not removed.
    for (QPushButton* unused : {up, down, remove})
        if (!unused->parent()) delete unused;
    return row;
}

/// The Add Shortcut and Add Built-in menus: what is offered and not yet in the list. A desktop
/// without an app of the user's shortcuts has no Add Shortcut menu.
void fillShortcutMenus(SettingsModel& m, QMenu* shortcutMenu, QMenu* builtinMenu) {
    // Menus follow what is loaded and what the list holds.
    if (shortcutMenu) {
        barClearMenu(shortcutMenu);
        // The entries already in the list, gathered as keys so that each offered shortcut is
        // checked by one lookup.
        std::set<std::string> keys;
        for (const auto& r : m.shortcutRows())
            keys.insert(r.key);
        int offered = 0;
        for (const auto& choice : m.appleShortcuts()) {
            if (keys.contains(choice.entryKey())) continue;
            ++offered;
            // The choice is copied into the action, which can be triggered long after this loop
            // and after the model has loaded another list.
            shortcutMenu->addAction(QString::fromStdString(choice.name), [&m, choice] {
                m.bars().shortcutStore().add(ShortcutEntry::appleShortcut(choice.name, choice.identifier));
            });
        }
        // Without an entry the menu would open empty, so it gets one line that explains itself and
        // cannot be chosen.
        if (offered == 0) shortcutMenu->addAction("No shortcuts found")->setEnabled(false);
    }
    barClearMenu(builtinMenu);
    const auto builtins = m.availableBuiltins();
    if (builtins.empty()) builtinMenu->addAction("All built-in entries are in the list")->setEnabled(false);
    // The id is copied into the action, since the list of built-ins is local and gone when this
    // function returns.
    for (const auto& b : builtins)
        builtinMenu->addAction(QString::fromStdString(b.title),
                               [&m, id = b.id] { m.bars().shortcutStore().add(ShortcutEntry::builtin(id)); });
}

/// One entry of the Shortcuts list, with its move and remove buttons.
QWidget* shortcutRowWidget(SettingsModel& m, const SettingsModel::ShortcutRow& r) {
    auto* row = new QWidget;
    row->setObjectName(QString::fromStdString(r.key));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 4, 12, 4);
    h->setSpacing(10);
    h->addWidget(barIndent());
    // The icon is asked for at 24 points, the size it is shown at, and fades when the entry does
    // not exist.
    h->addWidget(barListIcon(m.fileIcon(r.iconPath, 24), 24, r.exists));
    h->addWidget(barListText(QString::fromStdString(r.title), r.exists, false), 1);
    // The key, not the position, identifies the entry in the handlers, so a click still reaches
    // the right one after the order has changed.
    const std::string key = r.key;
    const auto [up, down, remove] = barListButtons(QString::fromStdString(r.title), "from the panel");
    up->setEnabled(r.canMoveUp);
    QObject::connect(up, &QPushButton::clicked, row, [&m, key] { m.bars().shortcutStore().move(key, -1); });
    down->setEnabled(r.canMoveDown);
    QObject::connect(down, &QPushButton::clicked, row, [&m, key] { m.bars().shortcutStore().move(key, 1); });
    QObject::connect(remove, &QPushButton::clicked, row, [&m, key] { m.bars().shortcutStore().remove(key); });
    h->addWidget(up);
    h->addWidget(down);
    h->addWidget(remove);
    return row;
}

/// One folder of the bar's list, with its move and remove buttons.
QWidget* folderRowWidget(SettingsModel& m, const SettingsModel::FolderRow& r) {
    auto* row = new QWidget;
    row->setObjectName(QString::fromStdString("folder:" + r.path));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 6, 12, 6);
    h->setSpacing(10);
    h->addWidget(barListIcon(m.fileIcon(r.path, 28), 28, r.exists));
    h->addWidget(barListText(QString::fromStdString(r.name), r.exists, false), 1);
    const std::string path = r.path;
    // One closure serves the three buttons: -1 moves up, 1 moves down and 0 removes. The scope is
    // read at the click, because the same rows can stay in place when the person switches to a
    // display with an equal list.
    auto edit = [&m, path](int offset) {
        auto& store = m.bars().folderStore();
        if (offset == 0)
            store.remove(path, m.folderScope());
        else
            store.move(path, offset, m.folderScope());
    };
    const auto [up, down, remove] = barListButtons(QString::fromStdString(r.name), "from the bar");
    up->setEnabled(r.canMoveUp);
    QObject::connect(up, &QPushButton::clicked, row, [edit] { edit(-1); });
    down->setEnabled(r.canMoveDown);
    QObject::connect(down, &QPushButton::clicked, row, [edit] { edit(1); });
    QObject::connect(remove, &QPushButton::clicked, row, [edit] { edit(0); });
    h->addWidget(up);
    h->addWidget(down);
    h->addWidget(remove);
    return row;
}

} // namespace

void SettingsView::buildPinned(QVBoxLayout* layout) {
    auto& m = model_;
    auto* group = new SettingsGroup(QString("Pinned apps"));
    pinnedGroup_ = group;
    layout->addWidget(group);
    // The button is kept in a variable because the sync closure below enables and disables it.
    auto* add = makeButton("Add App…", "addPinnedApp", [&m] { m.addPinnedApps(); });
    group->add(new SettingsRow("pin", "orange", "Keep apps in the bar", add))
        ->setSubtitle(QString::fromStdString(m.words().text(Platform::Phrase::pinnedAppsCaption)));
    auto* pickerLine = group->add(new QWidget);
    pickerLine->setObjectName("barPickerLine");
    auto* pl = new QHBoxLayout(pickerLine);
    pl->setContentsMargins(12, 6, 12, 6);
    auto* pickerTitle = new QLabel("Pinned apps for");
    pl->addWidget(pickerTitle);
    pl->addSpacing(12);
    pl->addStretch(1);
    auto* bars = new QComboBox;
    bars->setObjectName("selectedBar");
    bars->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pl->addWidget(bars);
    AccessibleName::byLabel(bars, pickerTitle);
    // Qt reports -1 when nothing is selected, so the index is checked against the current choices
    // before it is used.
    connect(bars, qOverload<int>(&QComboBox::currentIndexChanged), this, [&m](int i) {
        const auto& choices = m.barChoices();
        if (i >= 0 && i < static_cast<int>(choices.size())) m.selectedBarKey = choices[i].key;
    });
    auto* list = group->add(new SettingsRowList);
    list->setObjectName("pinnedRows");
    // Empty until the first sync, so that comparison fails and the list is laid out even when it
    // has no rows. Held by a shared pointer because the closure is stored in a std::function,
    // which must be copyable, and has to change the value between runs.
    auto built = std::make_shared<std::optional<std::vector<PinnedRow>>>();
    onSync([=, &m] {
        // Without a chosen bar there is nowhere to pin an app.
        add->setEnabled(m.selectedBarKey().has_value());
        pickerLine->setVisible(!m.barChoices().empty());
        {
            std::vector<std::string> titles;
            int current = -1;
            for (int i = 0; i < static_cast<int>(m.barChoices().size()); ++i) {
                titles.push_back(m.barChoices()[i].title);
                // When no title belongs to the selected key, current stays -1 and the picker shows
                // no choice.
                if (m.selectedBarKey() == m.barChoices()[i].key) current = i;
            }
            barFillPicker(bars, titles, current);
        }
        // Equal rows are left alone, so a change elsewhere in the model does not throw away the
        // button that has the keyboard focus. Whatever must follow other changes has to stand
        // above this line.
        if (*built == m.pinnedRows()) return;
        *built = m.pinnedRows();
        std::vector<QWidget*> rows;
        for (const auto& r : m.pinnedRows()) {
            rows.push_back(pinnedRowWidget(m, r));
        }
        list->setRows(rows);
    });
}

/// "Add Shortcut…" in medium weight, marked with the Shortcuts app's own icon where it is installed.
static QPushButton* addShortcutButton(SettingsModel& m) {
    auto* addShortcut = new QPushButton("Add Shortcut…");
    addShortcut->setObjectName("addShortcut");
    addShortcut->setAutoDefault(false);
    // The button's own font is changed only in weight, so family and size stay those of the
    // system.
    QFont medium = addShortcut->font();
    medium.setWeight(QFont::Medium);
    addShortcut->setFont(medium);
    const std::string shortcutsApp = Platform::SystemLocations::current().shortcutsApp;
    // Without a path there is no icon to ask for, and the button shows its text alone.
    if (!shortcutsApp.empty())
        if (const auto image = m.fileIcon(shortcutsApp, 18);
            image &&
            std::any_of(image->argb.begin(), image->argb.end(), [](uint32_t px) { return px != 0; })) {
            // Reached only when at least one pixel is not 0, so a wholly blank picture leaves no
            // gap in front of the text. 36 pixels at a ratio of 2 fill the 18 point icon.
            QPixmap p = QPixmap::fromImage(
                IconImage::view(*image).scaled(36, 36, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            p.setDevicePixelRatio(2);
            addShortcut->setIcon(QIcon(p));
            addShortcut->setIconSize(QSize(18, 18));
        }
    return addShortcut;
}

void SettingsView::buildShortcutsEditor(SettingsGroup* group) {
    auto& m = model_;
    auto* editor = group->add(new QWidget);
    editor->setObjectName("shortcutsEditor");
    auto* v = new QVBoxLayout(editor);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The rows have a widget and layout of their own, so a rebuild can empty that layout without
    // touching the button lines below it.
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    v->addWidget(list);

    // The user's shortcuts come from their app: where the desktop names none, there is nothing to add.
    QMenu* shortcutMenu = nullptr;
    if (!Platform::SystemLocations::current().shortcutsApp.empty()) {
        auto* shortcutLine = new QHBoxLayout;
        shortcutLine->setContentsMargins(12, 6, 12, 6);
        shortcutLine->setSpacing(8);
        shortcutLine->addWidget(barIndent());
        auto* addShortcut = addShortcutButton(m);
        // The button is made the parent because setMenu does not take ownership; the menu then
        // goes with the button.
        shortcutMenu = new QMenu(addShortcut);
        addShortcut->setMenu(shortcutMenu);
        shortcutLine->addWidget(addShortcut);
        shortcutLine->addStretch(1);
        v->addLayout(shortcutLine);
    }

    auto* appLine = new QHBoxLayout;
    appLine->setContentsMargins(12, 4, 12, 4);
    appLine->setSpacing(8);
    appLine->addWidget(barIndent());
    appLine->addWidget(makeButton("Add App…", "addShortcutApp", [&m] { m.pickShortcutApp(); }));
    auto* addBuiltin = new QPushButton("Add Built-in…");
    addBuiltin->setObjectName("addBuiltin");
    addBuiltin->setAutoDefault(false);
    auto* builtinMenu = new QMenu(addBuiltin);
    addBuiltin->setMenu(builtinMenu);
    appLine->addWidget(addBuiltin);
    appLine->addStretch(1);
    v->addLayout(appLine);

    auto* restoreLine = new QHBoxLayout;
    restoreLine->setContentsMargins(12, 14, 12, 6);
    restoreLine->addStretch(1);
    // Hands the store the default entries as a whole, replacing the list instead of adding to it.
    restoreLine->addWidget(makeButton("Restore Defaults", "restoreShortcuts", [&m] {
        m.bars().shortcutStore().set(ShortcutsListStore::defaultEntries());
    }));
    v->addLayout(restoreLine);

    // Remembers the rows last laid out, as in buildPinned: empty at first, so the first sync
    // builds the list.
    auto built = std::make_shared<std::optional<std::vector<SettingsModel::ShortcutRow>>>();
    onSync([=, &m] {
        // Refilled before the test for equal rows, because the shortcuts and built-ins on offer
        // can change while the list stays the same. Where no shortcuts app is named, shortcutMenu
        // is null and is skipped there.
        fillShortcutMenus(m, shortcutMenu, builtinMenu);
        if (*built == m.shortcutRows()) return;
        *built = m.shortcutRows();
        // takeAt hands over the layout item, which is deleted here, but deleting the item does not
        // delete its widget. The loop ends when takeAt gives null.
        while (QLayoutItem* item = listLayout->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                // Deletion waits for the event loop, because the rebuild may come from a click on
                // a button inside this very row. Until then the old row must not be seen.
                w->hide();
                // The new row for the same key gets the same object name. Clearing the old one
                // keeps a search by name from finding the row that is about to go.
                w->setObjectName(QString());
                w->deleteLater();
            }
            delete item;
        }
        for (const auto& r : m.shortcutRows()) {
            listLayout->addWidget(shortcutRowWidget(m, r));
        }
    });
}

void SettingsView::buildFolders(QVBoxLayout* layout) {
    auto& m = model_;
    auto* group = new SettingsGroup(QString("Folders"));
    layout->addWidget(group);
    auto* same = new QCheckBox;
    same->setObjectName("sameFolders");
    // The switch says the opposite of the field, as checked means one list for all displays. That
    // is why it is connected by hand and not through makeSwitch.
    connect(same, &QCheckBox::toggled, this, [&m](bool on) { m.foldersPerDisplay = !on; });
    group->add(new SettingsRow("display.2", "teal", "Same folders on every display", same));
    auto* displays = new QComboBox;
    displays->setObjectName("folderDisplay");
    displays->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(displays, qOverload<int>(&QComboBox::currentIndexChanged), this, [&m](int i) {
        // The choices are fetched anew at each change, and the index is checked because Qt gives
        // -1 for no selection.
        const auto choices = m.folderDisplayChoices();
        if (i >= 0 && i < static_cast<int>(choices.size())) m.folderDisplayUUID = choices[i].uuid;
    });
    auto* forRow = group->add(new SettingsRow("display", "teal", "Folders for", displays));
    forRow->setObjectName("foldersForRow");
    auto* list = group->add(new SettingsRowList);
    list->setObjectName("folderRows");
    auto* addLine = group->add(new QWidget);
    auto* al = new QHBoxLayout(addLine);
    al->setContentsMargins(12, 6, 12, 6);
    al->setSpacing(8);
    // These buttons are made once, from the folders known when the pane is built. Later syncs only
    // show or hide them.
    std::vector<QPushButton*> quick;
    for (const auto& q : m.quickFolders()) {
        const std::string path = q.path;
        // The folder is added to the scope chosen at the moment of the click, and access to it is
        // asked for after that.
        auto* b = makeButton(QString::fromStdString(q.title), "quickFolder", [&m, path] {
            m.bars().folderStore().add(path, m.folderScope());
            m.askForAccess(path);
        });
        // Stored on the button so the sync closure can compare it with the folders in the list.
        b->setProperty("path", QString::fromStdString(path));
        quick.push_back(b);
        al->addWidget(b);
    }
    al->addWidget(makeButton("Add Folder…", "addFolder", [&m] { m.pickFolders(); }));
    al->addStretch(1);
    auto* hint = new QLabel(QString::fromStdString(m.words().text(Platform::Phrase::folderDragHint)));
    hint->setContentsMargins(12, 6, 12, 6);
    hint->setWordWrap(true);
    QPalette hp = hint->palette();
    // The hint takes the colour of placeholder text from its own palette, so it stays muted in
    // light and dark themes.
    hp.setColor(QPalette::WindowText, hint->palette().color(QPalette::PlaceholderText));
    hint->setPalette(hp);
    group->add(hint);

    auto built = std::make_shared<std::optional<std::vector<SettingsModel::FolderRow>>>();
    onSync([=, &m] {
        {
            // setChecked emits toggled, and that handler would write foldersPerDisplay while it is
            // only being read.
            QSignalBlocker block(same);
            same->setChecked(!m.foldersPerDisplay());
        }
        // The display picker matters only when displays have separate lists, so its whole row is
        // hidden otherwise.
        forRow->setVisible(m.foldersPerDisplay());
        {
            std::vector<std::string> names;
            int current = -1;
            const auto choices = m.folderDisplayChoices();
            for (int i = 0; i < static_cast<int>(choices.size()); ++i) {
                names.push_back(choices[i].name);
                if (m.folderDisplayUUID() == choices[i].uuid) current = i;
            }
            barFillPicker(displays, names, current);
        }
        std::set<std::string> present;
        for (const auto& r : m.folderRows())
            present.insert(r.path);
        // A quick folder is offered only while its path is missing from the list shown; removing
        // the folder brings the button back. This stands before the early return, so it runs at
        // every sync.
        for (auto* b : quick)
            b->setVisible(!present.contains(b->property("path").toString().toStdString()));

        // As in buildPinned, equal rows keep their widgets, which is why the folder handlers read
        // the scope at the click.
        if (*built == m.folderRows()) return;
        *built = m.folderRows();
        std::vector<QWidget*> rows;
        for (const auto& r : m.folderRows()) {
            rows.push_back(folderRowWidget(m, r));
        }
        list->setRows(rows);
    });
}

void SettingsView::buildPositions(QVBoxLayout* layout) {
    auto& m = model_;
    auto* group = new SettingsGroup(QString("Position"));
    layout->addWidget(group);
    auto* list = group->add(new SettingsRowList);
    list->setObjectName("displayRows");
    auto* resetAll = makeButton("Reset All", "resetAll", [&m] { m.resetAllPositions(); });
    group->add(new SettingsRow("arrow.counterclockwise", "orange", "All displays", resetAll));

    // Empty before the first sync, so the display rows are built then.
    auto built = std::make_shared<std::optional<std::vector<SettingsModel::DisplayRow>>>();
    onSync([=, this, &m] {
        // Updated before the test for equal rows, so the button follows the saved positions even
        // when no row has changed.
        resetAll->setEnabled(m.anySavedPosition());
        if (*built == m.displays()) return;
        *built = m.displays();
        std::vector<QWidget*> rows;
        for (const auto& d : m.displays()) {
            auto* controls = new QWidget;
            auto* h = new QHBoxLayout(controls);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(6);
            auto* edge = new QComboBox;
            edge->setObjectName("edge");
            const std::vector<std::pair<QString, BarEdge>> edges{{"Bottom", BarEdge::bottom},
                                                                 {"Top", BarEdge::top},
                                                                 {"Left", BarEdge::left},
                                                                 {"Right", BarEdge::right}};
            for (const auto& e : edges) {
                edge->addItem(e.first);
                // The entry just added is the last one, so count() - 1 is its index. Selecting it
                // here reaches no handler, since the boxes are connected only after both are
                // filled.
                if (e.second == d.position.edge) edge->setCurrentIndex(edge->count() - 1);
            }
            auto* spot = new QComboBox;
            spot->setObjectName("spot");
            // The same spot reads differently by edge: on the left or right edge the bar runs
            // downwards, so start is "Top" and end is "Bottom"; on the top or bottom edge they are
            // "Left" and "Right".
            const bool vertical = d.position.edge == BarEdge::left || d.position.edge == BarEdge::right;
            const std::vector<std::pair<QString, BarSpot>> spots{
                {vertical ? "Top" : "Left", BarSpot::start},
                {"Middle", BarSpot::middle},
                {vertical ? "Bottom" : "Right", BarSpot::end}};
            for (const auto& s : spots) {
                spot->addItem(s.first);
                if (s.second == d.position.spot) spot->setCurrentIndex(spot->count() - 1);
            }
            const uint32_t id = d.id;
            // The index picks from the copied vector without a check, which holds because the box
            // was filled from it in the same order and is not changed afterwards. With controls as
            // context, the connection ends when the row is deleted.
            connect(edge, qOverload<int>(&QComboBox::currentIndexChanged), controls,
                    [&m, id, edges](int i) { m.setEdge(id, edges[i].second); });
            connect(spot, qOverload<int>(&QComboBox::currentIndexChanged), controls,
                    [&m, id, spots](int i) { m.setSpot(id, spots[i].second); });
            // A copy of the whole row, since d refers into the model's list and the button can be
            // pressed after that list has been replaced.
            const SettingsModel::DisplayRow row = d;
            auto* reset = makeButton("Reset", "reset", [&m, row] { m.resetPosition(row); });
            reset->setEnabled(d.canReset);
            h->addWidget(edge);
            h->addWidget(spot);
            h->addWidget(reset);
            // Every display row holds the same three controls: each is read with its display.
            const QString display = QString::fromStdString(d.name);
            AccessibleName::set(edge, "Edge for " + display);
            AccessibleName::set(spot, "Spot for " + display);
            reset->setAccessibleName("Reset position of " + display);
            auto* r =
                new SettingsRow("rectangle.on.rectangle", "teal", QString::fromStdString(d.name), controls);
            // Built from the id and not the name, so two displays with the same name stay apart:
            // id 3 gives "display:3".
            r->setObjectName(QString("display:%1").arg(d.id));
            rows.push_back(r);
        }
        list->setRows(rows);
    });
}
