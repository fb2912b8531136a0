#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "Base/Geometry.h"
#include "Model/RecentApp.h"
#include "UI/Bar/PopUps/PopUpPanel.h"

class QLabel;
class QPushButton;

/// One cell of the recent-apps grid: the app's icon with its name under it.
class RecentAppCellView : public QWidget {
  public:
    RecentAppCellView(const RecentApp& app, QWidget* parent = nullptr);
    std::function<void()> onClick;
    std::function<void()> onContextMenu;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

  private:
    RecentApp app_;
    bool pressed_ = false;
    bool highlighted_ = false;
};

/// The floating grid of recently used apps beside a bar's stack item, under the header "Recent apps"
/// with a "Clear List" button. Its owner fills, places, shows and hides it.
class RecentAppsPanel final : public PopUpPanel {
  public:
    RecentAppsPanel(Platform::PanelHost& host, Platform::Pointer* pointer);
    ~RecentAppsPanel();

    std::function<void(int cell)> onPick;
    /// A context menu is wanted for a cell; the point is the cell's top-left corner on screen.
    std::function<void(int cell, Point screen)> onContext;
    std::function<void()> onClear;

    Size buildContent(const std::vector<RecentApp>& apps, int perRow);
    void hide();
    void clearPressed();

    bool isOpen = false;
    const std::vector<RecentAppCellView*>& cells() const { return cells_; }
    const std::vector<RecentApp>& apps() const { return apps_; }
    QPushButton* clearButton() const { return clearButton_; }
    QLabel* headerField() const { return header_; }

  private:
    QLabel* header_;
    QPushButton* clearButton_;
    std::vector<RecentAppCellView*> cells_;
    std::vector<RecentApp> apps_;
};
