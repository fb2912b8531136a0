#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "Model/Geometry.h"
#include "Model/RecentApp.h"
#include "Platform/PanelHost.h"
#include "Platform/Pointer.h"
#include "UI/Bar/OutsideClickMonitors.h"

class GlassBackgroundView;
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
class RecentAppsPanel {
  public:
    RecentAppsPanel(Platform::PanelHost& host, Platform::Pointer* pointer);
    ~RecentAppsPanel();

    std::function<void(int cell)> onPick;
    /// A context menu is wanted for a cell; the point is the cell's top-left corner on screen.
    std::function<void(int cell, Point screen)> onContext;
    std::function<void()> onOutsideClick;
    std::function<void()> onClear;
    std::function<bool(const Platform::PointerEvent&)> shouldIgnoreLocalPress;

    Size buildContent(const std::vector<RecentApp>& apps, int perRow);
    void installMonitors();
    void removeMonitors();
    void hide();
    void clearPressed();

    bool isOpen = false;
    const std::vector<RecentAppCellView*>& cells() const { return cells_; }
    const std::vector<RecentApp>& apps() const { return apps_; }
    GlassBackgroundView& background() { return *background_; }
    Platform::PanelWindow& window() { return *window_; }
    QPushButton* clearButton() const { return clearButton_; }

  private:
    Platform::Pointer* pointer_;
    GlassBackgroundView* background_;
    QLabel* header_;
    QPushButton* clearButton_;
    std::unique_ptr<Platform::PanelWindow> window_;
    std::vector<RecentAppCellView*> cells_;
    std::vector<RecentApp> apps_;
    OutsideClickMonitors monitors_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
