#pragma once
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QRectF>
#include <QString>
#include <QWidget>

/// The small pieces the Setup screens and the Permissions pages are built from: symbols, text
/// styles, rounded cards, and groups of rows with a coloured badge.
namespace GuideWidgets {

/// Colours of the badges and marks.
namespace Colours {
QColor accent();
QColor green();
QColor red();
QColor orange();
QColor blue();
QColor teal();
QColor secondaryText();
QColor separator();
QColor controlBackground();
QColor tertiaryLabel();
QColor windowBackground();
} // namespace Colours

/// One named symbol ("checkmark", "xmark.circle.fill", "chevron.right", …) drawn in a colour.
/// Shapes are drawn; other names fall back to a glyph of the common fonts.
class Symbol : public QWidget {
  public:
    Symbol(QString name, QColor colour, int size, QWidget* parent = nullptr);
    const QString& name() const { return name_; }
    const QColor& colour() const { return colour_; }
    void setName(const QString& name);
    void setColour(const QColor& colour);
    /// Turns the symbol about its centre (the disclosure chevron).
    void setRotation(double degrees);
    double rotation() const { return rotation_; }
    QSize sizeHint() const override { return {size_, size_}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QString name_;
    QColor colour_;
    int size_;
    double rotation_ = 0;
};

/// A rounded rectangle behind its children, with a border drawn inside (and a focus ring over it
/// while a card that takes focus has it).
class Card : public QFrame {
  public:
    explicit Card(QWidget* parent = nullptr, double radius = 10);
    void setBorder(const QColor& colour, double width);
    void setFill(const QColor& colour);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    double radius_;
    QColor fill_;
    QColor border_;
    double borderWidth_ = 0.5;
};

/// Text styles: title 2 semibold, headline, body, callout, caption.
QFont titleFont();
QFont headlineFont();
QFont calloutFont();
QFont captionFont();

/// A wrapping label in `font` and `colour`.
QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);
/// Title over a wrapping secondary subtitle.
QWidget* heading(const QString& title, const QString& subtitle, int spacing = 4, QWidget* parent = nullptr);
/// A wrapping paragraph in the callout font and the secondary colour.
QLabel* paragraph(const QString& text, QWidget* parent = nullptr);

/// A group of rows on one card, with an optional header above it.
class Group : public QWidget {
  public:
    explicit Group(const QString& header = {}, QWidget* parent = nullptr);
    /// Adds a row; rows after the first get a separator line above them, which is answered (so
    /// it can be hidden with its row).
    QWidget* addRow(QWidget* row);

  private:
    Card* card_;
};

/// One row: a badge (symbol on a coloured rounded square), a title, an optional subtitle and an
/// optional trailing control.
class Row : public QWidget {
  public:
    Row(const QString& symbol, const QColor& badge, const QString& title, const QString& subtitle = {},
        QWidget* trailing = nullptr, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    QWidget* trailing() const { return trailing_; }

  private:
    QLabel* title_;
    QLabel* subtitle_;
    Symbol* symbol_;
    QWidget* trailing_;
};

} // namespace GuideWidgets
