#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "UI/Bar/PopUps/ListPanelItem.h"
#include "UI/Bar/PopUps/PopUpPanel.h"

class QLabel;

/// What of a title a list measures and draws: all of it, or of a title that no list is wide enough
/// for (a name another program wrote may run to megabytes) its beginning, "…" and its end, which is
/// what the row shows once elided in its middle.
QString listTitleText(const std::string& title);

/// One row of an item list: icon, title, optional running dot. A press that moves more than 4 pt on
/// a draggable row becomes a drag and never a click.
class ListPanelRowView : public QWidget {
  public:
    /// `title` is the text drawn for the item's title (`listTitleText`).
    ListPanelRowView(const ListPanelItem& item, QString title, double width,
                     std::function<Point(const QWidget*, QPointF)> toScreen, QWidget* parent = nullptr);
    std::function<void()> onClick;
    std::function<void(ListDragPhase, Point screen)> onDrag;
    bool canDrag() const { return canDrag_; }
    bool isHighlighted() const { return highlighted_; }
    /// The row's opacity; a row dragged out of the list is drawn faint.
    void setAlpha(double alpha);
    double alpha() const { return alpha_; }
    /// The title the row draws, elided in its middle to the row's width.
    const QString& title() const { return title_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

  private:
    ListPanelItem item_;
    QString title_;
    std::function<Point(const QWidget*, QPointF)> toScreen_;
    bool canDrag_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    bool highlighted_ = false;
    Point pressPoint_;
    double alpha_ = 1.0;
};

/// The small floating list beside a group, folder or shortcuts item: a header and one row per item.
/// It knows nothing of folders or apps; its owner fills, places, shows and hides it.
class ItemListPanel final : public PopUpPanel {
  public:
    ItemListPanel(Platform::PanelHost& host, Platform::Pointer* pointer);
    ~ItemListPanel();

    std::function<void(int row)> onPick;
    std::function<void(int row, ListDragPhase, Point screen)> onRowDrag;

    /// Replaces the rows and sizes the window; answers its size in points.
    Size buildContent(const std::optional<std::string>& title, const std::vector<ListPanelItem>& items);
    void hide();

    bool isOpen = false;
    const std::vector<ListPanelRowView*>& rows() const { return rows_; }
    const std::vector<ListPanelItem>& items() const { return items_; }
    QLabel* header() const { return header_; }

  private:
    QLabel* header_;
    std::vector<ListPanelRowView*> rows_;
    std::vector<ListPanelItem> items_;
};
