#pragma once
#include <QPointer>
#include <QWidget>

#include "UI/About/AboutModel.h"
#include "UI/About/AboutView.h"

/// Owns the About window: built once, hidden (not destroyed) when closed, shown again refitted.
class AboutWindowController {
  public:
    AboutWindowController(AboutModel& model, AboutView::Texts texts, QPixmap icon);
    ~AboutWindowController();
    AboutWindowController(const AboutWindowController&) = delete;
    AboutWindowController& operator=(const AboutWindowController&) = delete;

    /// Sizes the window to its content, keeping its left and top edges; a zero-sized fit leaves
    /// the frame alone.
    void fit();
    void showWindow();
    QWidget* window() const { return window_; }
    AboutView* hosting() const { return hosting_; }

  private:
    AboutModel& model_;
    QPointer<QWidget> window_;
    AboutView* hosting_ = nullptr;
};
