#pragma once
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

/// A coloured rounded square with a white symbol, 26 × 26 points, at the start of every row.
class SettingsBadge : public QWidget {
  public:
    SettingsBadge(const std::string& symbol, const QColor& color, QWidget* parent = nullptr);
    void set(const std::string& symbol, const QColor& color);
    const std::string& symbol() const { return symbol_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override { return {26, 26}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    std::string symbol_;
    QColor color_;
};

/// One row of a card: badge, title, optional caption that wraps, and a control at the trailing edge.
/// At least 44 points high. A trailing control without words of its own is read by the row's title.
class SettingsRow : public QWidget {
  public:
    SettingsRow(const std::string& symbol, const std::string& color, const QString& title,
                QWidget* trailing = nullptr, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    /// None hides the caption.
    void setSubtitle(const std::optional<QString>& text, const QColor& color = QColor());
    void setBadge(const std::string& symbol, const std::string& color);
    /// Replaces the trailing control (the row takes ownership).
    void setTrailing(QWidget* trailing);

    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    SettingsBadge* badge() const { return badge_; }
    QWidget* trailing() const { return trailing_; }

  private:
    void nameTrailing();

    SettingsBadge* badge_;
    QLabel* title_;
    QLabel* subtitle_;
    QHBoxLayout* layout_;
    QWidget* trailing_ = nullptr;
};

/// A card of rows with an optional header above it. Rows are separate children; hiding one moves the
/// dividers so that they separate exactly the rows shown.
class SettingsGroup : public QWidget {
  public:
    explicit SettingsGroup(const std::optional<QString>& header = std::nullopt, QWidget* parent = nullptr);
    /// Adds a child to the card and answers it.
    template <class W> W* add(W* child) {
        addChild(child);
        return child;
    }
    void addChild(QWidget* child);
    QLabel* header() const { return header_; }
    /// The dividers drawn now, one per child, null where none follows it.
    std::vector<QWidget*> dividers() const;
    /// Puts the dividers where the shown rows want them; runs whenever a child is shown or hidden.
    void updateDividers();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class Card;
    QLabel* header_ = nullptr;
    Card* card_;
    QVBoxLayout* cardLayout_;
    std::vector<QWidget*> children_;
    std::vector<QFrame*> dividers_;
};

/// A vertical list of rows that is rebuilt from its model; a divider separates every two rows.
class SettingsRowList : public QWidget {
  public:
    explicit SettingsRowList(QWidget* parent = nullptr);
    /// Replaces the rows; the old ones are deleted later, so a row may replace the list from inside
    /// its own button's click.
    void setRows(const std::vector<QWidget*>& rows);
    const std::vector<QWidget*>& rows() const { return rows_; }

  private:
    QVBoxLayout* layout_;
    std::vector<QWidget*> rows_;
};
