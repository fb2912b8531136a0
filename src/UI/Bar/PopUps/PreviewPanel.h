#pragma once
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Image.h"
#include "Engine/Previews/PreviewCard.h"
#include "Model/SnapPosition.h"
#include "Platform/PanelHost.h"
#include "UI/Bar/PopUps/PopUpPanel.h"

class GlassBackgroundView;
class QLabel;
class QScrollArea;

/// What one preview shows: an app's windows on the bar's display, and pictures already known.
struct PreviewContent {
    int32_t pid = 0;
    std::string appName;
    Platform::ImageRef appIcon;
    std::vector<PreviewCard> cards;
    bool screenRecordingGranted = false;
    std::map<uint32_t, Platform::ImageRef> images;
    bool operator==(const PreviewContent&) const = default;
};

/// One window of a preview: its picture (or the app icon, or a cross without Screen Recording
/// access) over its title; a "Minimized" badge on minimized windows.
class PreviewCardView : public QWidget {
  public:
    PreviewCardView(const PreviewCard& card, Platform::ImageRef appIcon, Platform::ImageRef image,
                    bool screenRecordingMissing, QWidget* parent = nullptr);
    std::function<void()> onClick;
    void setImage(Platform::ImageRef image);
    /// Where the picture stands in the card (y down), empty while none is shown.
    QRectF pictureFrame() const { return pictureFrame_; }
    bool showsPicture() const { return image_ != nullptr; }
    bool isMinimized() const { return card_.isMinimized; }
    void clearPicture();

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

  private:
    PreviewCard card_;
    Platform::ImageRef appIcon_;
    Platform::ImageRef image_;
    QRectF pictureFrame_;
    bool showsCross_;
    bool pressed_ = false;
    bool highlighted_ = false;
};

/// The question-mark button shown in a preview's header while Screen Recording access is missing.
class PreviewHelpButton : public QWidget {
  public:
    explicit PreviewHelpButton(QWidget* parent = nullptr);
    std::function<void()> onClick;
    std::function<void(bool hovering)> onHover;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

  private:
    bool pressed_ = false;
    bool hovered_ = false;
};

/// The floating panel beside a bar that shows the windows of the hovered app as cards. Its owner
/// decides when it shows; pictures arrive later and are taken only for the showing they were
/// asked for (`generation`).
class PreviewPanel final : public PopUpPanel {
  public:
    explicit PreviewPanel(Platform::PanelHost& host);
    ~PreviewPanel();

    std::function<void(int64_t card)> onCardClick;
    std::function<void()> onHelpClick;

    void show(const PreviewContent& content, Point iconCenter, const Rect& barFrame, const Rect& visibleFrame,
              BarEdge edge);
    void setImage(Platform::ImageRef image, uint32_t windowID, int64_t generation);
    void hide();
    /// Shows or hides the explanation beside the help button.
    void helpHovered(bool hovering);
    void setGlass(bool on);

    const std::optional<PreviewContent>& content() const { return content_; }
    int64_t generation() const { return generation_; }
    /// Gone with this panel: what a late thumbnail delivery checks before it draws.
    Platform::WeakRef<PopUpPanel> weak() const { return weakPanel(); }
    bool glassOn() const { return glassOn_; }
    const std::vector<PreviewCardView*>& cardViews() const { return cardViews_; }
    PreviewHelpButton* helpButton() const { return helpButton_; }
    QScrollArea* scrollView() const { return scroll_; }
    /// The strip's overlay scroller, shown while the cards are wider than the strip.
    QWidget* scroller() const { return scroller_; }
    bool helpLabelShown() const { return helpLabelShown_; }
    QLabel* header() const { return header_; }

  private:
    Platform::PanelHost& host_;
    QLabel* header_;
    PreviewHelpButton* helpButton_;
    QScrollArea* scroll_;
    QWidget* strip_;
    QWidget* scroller_;
    std::unique_ptr<Platform::PanelWindow> helpLabel_;
    GlassBackgroundView* helpBackground_ = nullptr;
    QLabel* helpField_ = nullptr;
    std::optional<PreviewContent> content_;
    std::vector<PreviewCardView*> cardViews_;
    Rect visibleFrame_;
    int64_t generation_ = 0;
    bool glassOn_ = true;
    bool helpLabelShown_ = false;
};
