/*
 * Builds and paints the pieces of the guide screens: symbols drawn from vector shapes or font
 * glyphs, rounded cards, wrapping labels, and rows stacked on a card. The text helpers all go
 * through label(), which fixes the wrapping and size rules in one place. A group holds one card,
 * and rows added to it become that card's children with separator lines between them. A row in
 * turn uses a small card as the badge behind its symbol. Setters that change a look store the
 * value and ask for a repaint; the painting reads the stored values.
 */
#include "UI/Permissions/GuideWidgets.h"

#include <algorithm>

#include "UI/FocusRing.h"
#include "UI/SystemFont.h"
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace GuideWidgets {

namespace Colours {
// FocusRing::draw writes out this same colour for itself, so a change here must be made there too.
QColor accent() {
    return QColor(0x0A, 0x84, 0xFF);
}
QColor green() {
    return QColor(0x30, 0xB0, 0x50);
}
QColor red() {
    return QColor(0xE0, 0x3A, 0x30);
}
QColor orange() {
    return QColor(0xF0, 0x8A, 0x00);
}
QColor blue() {
    return QColor(0x1E, 0x7C, 0xF0);
}
QColor teal() {
    return QColor(0x20, 0xA4, 0xB4);
}
QColor secondaryText() {
    return QColor(0x6E, 0x6E, 0x73);
}
QColor separator() {
    return QColor(0xD0, 0xD0, 0xD4);
}
QColor controlBackground() {
    return QColor(0xFF, 0xFF, 0xFF);
}
QColor tertiaryLabel() {
    return QColor(0xB8, 0xB8, 0xBE);
}
QColor windowBackground() {
    return QColor(0xEC, 0xEC, 0xEE);
}
} // namespace Colours

namespace {

/// Glyphs of the common fonts for the symbols that are not drawn as shapes.
QString guideFallbackGlyph(const QString& name) {
    static const std::pair<const char*, const char*> glyphs[] = {
        {"accessibility", "\u267F"},
        {"record.circle", "\u25C9"},
        {"macwindow.badge.plus", "\u229E"},
        {"arrow.triangle.2.circlepath", "\u21BB"},
        {"exclamationmark.triangle", "\u26A0"},
        {"exclamationmark.triangle.fill", "\u26A0"},
        {"testtube.2", "\u2697"},
        {"gearshape", "\u2699"},
        {"dock.rectangle", "\u25AD"},
        {"photo", "\u25A3"},
        {"mic.slash", "\u266A"},
    };
    for (const auto& [n, g] : glyphs)
        if (name == QLatin1String(n)) return QString::fromUtf8(g);
    // A name outside the table shows its first letter in upper case, so "trash" would give "T"; an
    // empty name draws nothing.
    return name.left(1).toUpper();
}

// The points are fractions of the rectangle, so the mark scales with it. The colour comes from the
// painter's current pen, which the caller must set first; only the width and the line style are
// replaced here.
void drawGuideCheck(QPainter& p, const QRectF& r, double width) {
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.52);
    path.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.74);
    path.lineTo(r.left() + r.width() * 0.8, r.top() + r.height() * 0.28);
    p.setPen(QPen(p.pen().color(), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// Takes its colour from the current pen, as the check does. The two fractions add up to 1, which
// keeps the cross centred.
void drawGuideCross(QPainter& p, const QRectF& r, double width) {
    p.setPen(QPen(p.pen().color(), width, Qt::SolidLine, Qt::RoundCap));
    const double a = 0.28, b = 0.72;
    p.drawLine(QPointF(r.left() + r.width() * a, r.top() + r.height() * a),
               QPointF(r.left() + r.width() * b, r.top() + r.height() * b));
    p.drawLine(QPointF(r.left() + r.width() * b, r.top() + r.height() * a),
               QPointF(r.left() + r.width() * a, r.top() + r.height() * b));
}

} // namespace

Symbol::Symbol(QString name, QColor colour, int size, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), colour_(colour), size_(size) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void Symbol::setName(const QString& name) {
    name_ = name;
    update();
}

void Symbol::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void Symbol::setRotation(double degrees) {
    rotation_ = degrees;
    update();
}

void Symbol::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel is left free on each side to keep antialiased edges inside the widget: a symbol of
    // size 18 draws in a 16 by 16 area.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Moving the centre to the origin and back makes the rotation turn about the centre; without
    // it the symbol would swing about the top left corner. Positive angles turn clockwise, so 90
    // degrees points the right chevron down.
    p.translate(r.center());
    p.rotate(rotation_);
    p.translate(-r.center());
    // Size 18 gives a stroke of 2; below 13.5 the minimum of 1.5 holds, so small symbols do not
    // fade.
    const double stroke = std::max(1.5, size_ / 9.0);
    p.setPen(colour_);
    if (name_ == "checkmark") {
        drawGuideCheck(p, r, stroke * 1.3);
    } else if (name_ == "xmark") {
        drawGuideCross(p, r, stroke * 1.3);
    } else if (name_.endsWith(".circle.fill") || name_ == "checkmark.seal.fill") {
        // The disc has no outline, so it fills exactly the drawing area.
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawEllipse(r);
        // The mark helpers read their colour from the pen, so it has to be set again after the
        // disc was drawn without one. Any name in this branch that does not start with "xmark"
        // gets the check.
        p.setPen(Qt::white);
        if (name_.startsWith("xmark"))
            drawGuideCross(p, r, stroke);
        else
            drawGuideCheck(p, r, stroke);
    } else if (name_ == "circle") {
        p.setPen(QPen(colour_, stroke * 0.8));
        // A pen is centred on its path, so the circle is drawn smaller to keep its outer edge
        // inside the area.
        p.drawEllipse(r.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));
    } else if (name_ == "minus") {
        p.setPen(QPen(colour_, stroke, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.left() + r.width() * 0.3, r.center().y()),
                   QPointF(r.left() + r.width() * 0.7, r.center().y()));
    } else if (name_ == "chevron.right") {
        p.setPen(QPen(colour_, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        path.moveTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.22);
        path.lineTo(r.left() + r.width() * 0.66, r.center().y());
        path.lineTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.78);
        p.drawPath(path);
    } else if (name_ == "lock.shield" || name_ == "checkmark.shield" || name_ == "hand.raised") {
        // A shield; the common fonts have no glyph for one.
        QPainterPath shield;
        const double l = r.left() + r.width() * 0.18, rt = r.right() - r.width() * 0.18;
        shield.moveTo(r.center().x(), r.top() + r.height() * 0.06);
        shield.lineTo(rt, r.top() + r.height() * 0.2);
        // This curve and the next mirror each other about the centre line and meet at the bottom
        // tip; a change to one needs the same change in the other.
        shield.cubicTo(rt, r.top() + r.height() * 0.62, r.center().x() + r.width() * 0.1,
                       r.bottom() - r.height() * 0.12, r.center().x(), r.bottom() - r.height() * 0.04);
        shield.cubicTo(r.center().x() - r.width() * 0.1, r.bottom() - r.height() * 0.12, l,
                       r.top() + r.height() * 0.62, l, r.top() + r.height() * 0.2);
        shield.closeSubpath();
        p.setPen(QPen(colour_, stroke * 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shield);
        // The other two names in this branch show the bare shield. The check is inset to stay
        // clear of the outline and uses the pen set just above.
        if (name_ == "checkmark.shield")
            drawGuideCheck(
                p, r.adjusted(r.width() * 0.2, r.height() * 0.15, -r.width() * 0.2, -r.height() * 0.2),
                stroke * 0.8);
    } else if (name_ == "power") {
        p.setPen(QPen(colour_, stroke, Qt::SolidLine, Qt::RoundCap));
        const QRectF ring =
            r.adjusted(r.width() * 0.2, r.height() * 0.22, -r.width() * 0.2, -r.height() * 0.18);
        p.drawArc(ring, 120 * 16, -240 * 16);
        p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.12),
                   QPointF(r.center().x(), r.center().y()));
    } else if (name_ == "info.circle") {
        p.setPen(QPen(colour_, stroke * 0.7));
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        QFont f = font();
        // The floor of 6 keeps the letter visible and the pixel size above zero, which QFont
        // requires. Size 18 gives 11.
        f.setPixelSize(std::max(6, int(size_ * 0.65)));
        f.setBold(true);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, "i");
    } else {
        QFont f = font();
        f.setPixelSize(std::max(6, int(size_ * 0.8)));
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, guideFallbackGlyph(name_));
    }
}

Card::Card(QWidget* parent, double radius)
    : QFrame(parent), radius_(radius), fill_(Colours::controlBackground()), border_(Colours::separator()) {}

void Card::setBorder(const QColor& colour, double width) {
    border_ = colour;
    borderWidth_ = width;
    update();
}

void Card::setFill(const QColor& colour) {
    fill_ = colour;
    update();
}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of a pen's width falls outside its path, so moving the path in by that half keeps the
    // whole border within the widget. A border of 2 moves it by 1.
    const double inset = borderWidth_ / 2;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(border_, borderWidth_));
    p.setBrush(fill_);
    p.drawRoundedRect(r, radius_, radius_);
    // Inside the border, a little apart from it: a selected card's thick border stays told apart.
    const double gap = borderWidth_ + 2;
    // With a radius of 10 and a border of 2, the ring starts 4 pixels in and has a radius of 6.
    // The lower limit of 2 keeps the corners round when the border is thick or the radius small.
    if (hasFocus())
        FocusRing::draw(p, QRectF(rect()).adjusted(gap, gap, -gap, -gap), std::max(2.0, radius_ - gap));
}

namespace {
// The weight is set last, so it holds whatever weight the sizing step returns.
QFont guideFont(double pointSize, QFont::Weight weight) {
    QFont f;
    f = SystemFont::sized(f, pointSize);
    f.setWeight(weight);
    return f;
}
} // namespace

QFont titleFont() {
    return guideFont(15, QFont::DemiBold);
}
QFont headlineFont() {
    return guideFont(10.5, QFont::DemiBold);
}
QFont calloutFont() {
    return guideFont(9.5, QFont::Normal);
}
QFont captionFont() {
    return guideFont(8.5, QFont::Normal);
}

namespace {
/// A wrapping label that takes exactly the height its text needs at the width it was given:
/// nested layouts otherwise size it by its narrowest wrap and leave gaps between the lines.
class GuideWrapLabel : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        if (!wordWrap()) return;
        const int h = heightForWidth(width());
        // Fixing the height causes another resize event. The width is the same then, so the same
        // height comes out and this test ends the chain. A later change of width replaces the
        // fixed height with a new one.
        if (h > 0 && (minimumHeight() != h || maximumHeight() != h)) setFixedHeight(h);
    }
};
} // namespace

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* l = new GuideWrapLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    // Text is shown as typed: without this, QLabel would guess, and text that looks like markup
    // would be rendered as rich text.
    l->setTextFormat(Qt::PlainText);
    // Kept height-for-width: a plain policy would drop what word wrap set, and whether the label
    // measures by its width would then depend on whether the style touched it before the layout.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    l->setSizePolicy(policy);
    return l;
}

QWidget* heading(const QString& title, const QString& subtitle, int spacing, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(spacing);
    v->addWidget(label(title, titleFont(), Qt::black, w));
    v->addWidget(label(subtitle, QFont(), Colours::secondaryText(), w));
    return w;
}

QLabel* paragraph(const QString& text, QWidget* parent) {
    return label(text, calloutFont(), Colours::secondaryText(), parent);
}

// The card gets its column layout here, and addRow() relies on that being the layout's type.
// Without a header the card is the group's only child.
Group::Group(const QString& header, QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    if (!header.isEmpty()) {
        auto* h = label(header, headlineFont(), Qt::black, this);
        h->setContentsMargins(4, 0, 0, 0);
        v->addWidget(h);
    }
    card_ = new Card(this);
    auto* rows = new QVBoxLayout(card_);
    rows->setContentsMargins(0, 2, 0, 2);
    rows->setSpacing(0);
    v->addWidget(card_);
}

// Answers null for the first row, so callers must check before hiding the line. The card becomes
// the row's parent and deletes it along with itself.
QWidget* Group::addRow(QWidget* row) {
    auto* rows = static_cast<QVBoxLayout*>(card_->layout());
    QFrame* line = nullptr;
    // The count includes separator lines, so it is 3 after two rows; only the difference between
    // empty and not empty matters. The line is added before its row to sit above it.
    if (rows->count() > 0) {
        line = new QFrame(card_);
        line->setFixedHeight(1);
        // The 44 pixels are the row's left margin of 10, its badge of 24 and its spacing of 10, so
        // the line starts under the text. Change it together with those values in Row.
        line->setStyleSheet(QString("background: %1; margin-left: 44px;").arg(Colours::separator().name()));
        rows->addWidget(line);
    }
    row->setParent(card_);
    rows->addWidget(row);
    return line;
}

Row::Row(const QString& symbol, const QColor& badge, const QString& title, const QString& subtitle,
         QWidget* trailing, QWidget* parent)
    : QWidget(parent), trailing_(trailing) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(10, 8, 10, 8);
    h->setSpacing(10);
    auto* badgeCard = new Card(this, 6);
    badgeCard->setFill(badge);
    // A pen of width zero still draws a line one pixel wide in Qt, so the border takes the badge's
    // colour and does not show.
    badgeCard->setBorder(badge, 0);
    badgeCard->setFixedSize(24, 24);
    symbol_ = new Symbol(symbol, Qt::white, 18, badgeCard);
    // The badge has no layout, so the symbol is centred by hand: 24 minus 18 leaves 3 on each
    // side.
    symbol_->move(3, 3);
    // Kept at the top so that the badge stays beside the title when the text wraps onto more
    // lines.
    h->addWidget(badgeCard, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = label(title, QFont(), Qt::black, this);
    subtitle_ = label(subtitle, calloutFont(), Colours::secondaryText(), this);
    // The label exists even when empty, so subtitleLabel() is never null and can be filled and
    // shown later. While hidden it takes no space in the layout.
    subtitle_->setVisible(!subtitle.isEmpty());
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    // The stretch gives the texts all the width that the badge and the trailing control leave
    // over.
    h->addLayout(texts, 1);
    if (trailing) {
        trailing->setParent(this);
        h->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

} // namespace GuideWidgets
