#pragma once
#include <functional>
#include <vector>

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "Base/ObserverToken.h"
#include "Platform/SettingsPane.h"
#include "UI/Permissions/PermissionsModel.h"

/// The page of the Permissions window: welcome, Accessibility, Screen Recording or done, drawn
/// from the model and rebuilt on each of its announcements. 520 points wide; its height is what
/// the page needs.
class PermissionsView : public QWidget {
  public:
    static constexpr int width = 520;

    /// `openPane` opens a settings page directly (the status lines' "Settings"); false when the
    /// desktop has none, and the page then explains the way.
    PermissionsView(PermissionsModel& model, std::function<bool(Platform::SettingsPane)> openPane,
                    QWidget* parent = nullptr);

    /// The page's buttons, left to right.
    std::vector<QPushButton*> buttons() const;
    /// Presses the page's default button, as Return does; false when the page has none to press.
    bool pressDefaultButton();
    /// The button titled `title`, or null.
    QPushButton* button(const QString& title) const;
    /// Every text shown on the page, in order.
    QStringList texts() const;
    int heightForWidth(int w) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

  private:
    void rebuild();
    QWidget* buildPage();
    void addWelcomePage(QVBoxLayout* v);
    void addAccessibilityPage(QVBoxLayout* v);
    void addScreenRecordingPage(QVBoxLayout* v);
    void addDonePage(QVBoxLayout* v);
    QString said(Platform::Phrase phrase) const;
    void addSaid(QVBoxLayout* v, Platform::Phrase phrase) const;
    QString manualSteps(Platform::SettingsPane pane) const;
    QWidget* statusRow(const QString& name, bool granted, const QString& missingText,
                       Platform::SettingsPane pane);
    QWidget* buttonRow(const std::vector<std::pair<QString, std::function<void()>>>& entries,
                       int defaultIndex, int disabledIndex = -1);

    PermissionsModel& model_;
    std::function<bool(Platform::SettingsPane)> openPane_;
    QVBoxLayout* layout_;
    QPointer<QWidget> page_;
    std::vector<Platform::ObserverToken> tokens_;
};
