/*
 * Builds the visual blocks of the settings screens: badges, rows, cards and rebuildable lists. A
 * row lays out its badge, texts and trailing control, and ties the control to the title for
 * accessibility. A group pairs each child with a divider at the same index and recomputes which
 * dividers show whenever a child is shown or hidden. A row list instead discards its rows and
 * dividers and builds them anew on each change.
 */
#include "UI/Settings/SettingsBlocks.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "UI/AccessibleName.h"
#include "UI/Settings/SettingsDividedLayout.h"
#include "UI/Settings/SettingsSymbols.h"
#include "UI/SystemFont.h"

namespace {

QFrame* settingsDivider() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    // A plain frame draws no background of its own, so the line is visible only because its Window
    // colour is filled in.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 0, 28));
    line->setPalette(p);
    return line;
}

// Wraps the line so that it can start at the inset. The holder is what the layouts place and what
// the group shows or hides, so code that has the line reaches it through `parentWidget()`.
QWidget* settingsDividerRow(QFrame* line) {
    auto* holder = new QWidget;
    auto* l = new QHBoxLayout(holder);
    l->setContentsMargins(SettingsDividedLayout::dividerInset, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(line);
    return holder;
}

} // namespace

SettingsBadge::SettingsBadge(const std::string& symbol, const QColor& color, QWidget* parent)
    : QWidget(parent), symbol_(symbol), color_(color) {
    setFixedSize(26, 26);
}

void SettingsBadge::set(const std::string& symbol, const QColor& color) {
    symbol_ = symbol;
    color_ = color;
    update();
}

void SettingsBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 26, 26), 6, 6);
    p.fillPath(path, color_);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 26, 26), Qt::AlignCenter, SettingsSymbols::glyph(symbol_));
}

SettingsRow::SettingsRow(const std::string& symbol, const std::string& color, const QString& title,
                         QWidget* trailing, QWidget* parent)
    : QWidget(parent) {
    badge_ = new SettingsBadge(symbol, SettingsSymbols::color(color));
    title_ = new QLabel(title);
    title_->setWordWrap(true);
    subtitle_ = new QLabel;
    subtitle_->setWordWrap(true);
    QFont small = subtitle_->font();
    // The caption is 85 % of the label's usual size: 13 points become 11.05.
    small = SystemFont::sized(small, SystemFont::points(small) * 0.85);
    subtitle_->setFont(small);
    subtitle_->hide();

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);

    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(12, 8, 12, 8);
    layout_->setSpacing(10);
    layout_->addWidget(badge_, 0, Qt::AlignVCenter);
    layout_->addLayout(texts, 1);
    layout_->addSpacing(2); // with the spacing, at least 12 points between the texts and the control
    setMinimumHeight(44);
    // Comes last because it adds to `layout_` and names the control by `title_`, so both must
    // exist.
    setTrailing(trailing);
}

void SettingsRow::setTitle(const QString& title) {
    title_->setText(title);
    nameTrailing();
}

// An invalid colour, the default, falls back to the row's placeholder colour, so a caption shown
// in a special colour returns to normal at the next call without one.
void SettingsRow::setSubtitle(const std::optional<QString>& text, const QColor& color) {
    subtitle_->setVisible(text.has_value());
    subtitle_->setText(text.value_or(QString()));
    QPalette p = subtitle_->palette();
    p.setColor(QPalette::WindowText, color.isValid() ? color : palette().color(QPalette::PlaceholderText));
    subtitle_->setPalette(p);
}

void SettingsRow::setBadge(const std::string& symbol, const std::string& color) {
    badge_->set(symbol, SettingsSymbols::color(color));
}

void SettingsRow::setTrailing(QWidget* trailing) {
    // Deleted later, since the old control may be the very one whose signal led here. The argument
    // must therefore be a new control or null, not the one already in place.
    if (trailing_) trailing_->deleteLater();
    trailing_ = trailing;
    if (trailing_) layout_->addWidget(trailing_, 0, Qt::AlignVCenter);
    nameTrailing();
}

void SettingsRow::nameTrailing() {
    // A switch, drop-down or slider has no words of its own: it is read by the row's title.
    if (trailing_ && !AccessibleName::hasOwnWords(trailing_))
        AccessibleName::byLabel(trailing_, title_);
    else
        title_->setBuddy(nullptr);
}

class SettingsGroup::Card : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The 0.5 wide outline is centred on the path, so moving the path in by 0.25 keeps the
        // stroke within the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 10, 10);
        p.fillPath(path, palette().color(QPalette::Base));
        p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
        p.drawPath(path);
    }
};

SettingsGroup::SettingsGroup(const std::optional<QString>& header, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    if (header) {
        header_ = new QLabel(*header);
        QFont f = header_->font();
        f.setBold(true);
        header_->setFont(f);
        header_->setContentsMargins(4, 0, 0, 0);
        outer->addWidget(header_);
    }
    card_ = new Card;
    cardLayout_ = new QVBoxLayout(card_);
    cardLayout_->setContentsMargins(0, 0, 0, 0);
    cardLayout_->setSpacing(0);
    outer->addWidget(card_);
}

// Each child gets a divider, even the last, so `children_` and `dividers_` stay the same length
// and share indexes. The filter goes on the child so that later visibility changes come back to
// `eventFilter`.
void SettingsGroup::addChild(QWidget* child) {
    auto* line = settingsDivider();
    cardLayout_->addWidget(child);
    cardLayout_->addWidget(settingsDividerRow(line));
    children_.push_back(child);
    dividers_.push_back(line);
    child->installEventFilter(this);
    updateDividers();
}

std::vector<QWidget*> SettingsGroup::dividers() const {
    std::vector<QWidget*> out;
    // Visibility is asked relative to the card, so the answer holds even while the window itself
    // is not on screen.
    for (auto* d : dividers_)
        out.push_back(d->parentWidget()->isVisibleTo(card_) ? d : nullptr);
    return out;
}

void SettingsGroup::updateDividers() {
    std::vector<bool> shown;
    for (auto* c : children_)
        shown.push_back(!c->isHidden());
    const auto after = SettingsDividedLayout::dividersAfter(shown);
    for (std::size_t i = 0; i < dividers_.size(); ++i)
        dividers_[i]->parentWidget()->setVisible(after[i]);
}

bool SettingsGroup::eventFilter(QObject* watched, QEvent* event) {
    // These two events also arrive when the card is not on screen, unlike plain Show and Hide. The
    // event is only observed and goes on to the child.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) updateDividers();
    return QWidget::eventFilter(watched, event);
}

SettingsRowList::SettingsRowList(QWidget* parent) : QWidget(parent) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    setVisible(false);
}

void SettingsRowList::setRows(const std::vector<QWidget*>& rows) {
    // `takeAt` gives up the layout item but not its widget, so each is disposed of separately. Old
    // dividers go the same way as old rows.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Gone from the list at once, deleted once the event that replaced it has finished.
            w->hide();
            // Until it is deleted the old widget is still a child, so its name is cleared to keep
            // a lookup by name from finding it instead of its replacement.
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
    rows_ = rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) layout_->addWidget(settingsDividerRow(settingsDivider()));
        layout_->addWidget(rows[i]);
    }
    // An empty list hides itself, which lets a group that contains it drop the divider after it.
    setVisible(!rows.empty());
}
