#pragma once
#include <functional>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "Base/Observable.h"
#include "UI/About/AboutModel.h"

/// The About window's content: icon, name, version, website, copyright and the feedback row.
class AboutView : public QWidget {
  public:
    struct Texts {
        QString websiteURL;
        QString feedbackAddress;
        QString copyright;
    };
    AboutView(AboutModel& model, Texts texts, QPixmap icon, QWidget* parent = nullptr);

    /// Pressing the feedback address.
    std::function<void()> onFeedback;
    /// Opening the website link (the desktop's default browser).
    std::function<void(const QString& url)> onOpenURL;

    QLabel* versionLabel() const { return version_; }
    QPushButton* feedbackButton() const { return feedback_; }
    QLabel* websiteLink() const { return website_; }

  private:
    QLabel* version_ = nullptr;
    QLabel* website_ = nullptr;
    QPushButton* feedback_ = nullptr;
    Platform::ObserverToken versionToken_;
};
