#pragma once
#include <vector>

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include "Base/ObserverToken.h"
#include "Setup/SetupModel.h"
#include "Setup/SetupScreens.h"
#include "Setup/SetupStepIndicator.h"

/// What fills the Setup window on every step: the step indicator, the current step's screen in a
/// scrolling area, and the bar with Back, the permissions hint and Continue. 640 × 520 points.
class SetupView : public QWidget {
  public:
    static constexpr int viewWidth = 640, viewHeight = 520;

    SetupView(SetupModel& model, QPixmap appIcon = {}, QWidget* parent = nullptr);

    SetupStepIndicator* indicator() const { return indicator_; }
    /// The screen of the step shown.
    SetupScreen* screen() const { return screen_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* continueButton() const { return continue_; }
    QLabel* hint() const { return hint_; }
    /// The hint line under the permissions step, empty elsewhere and when nothing is missing.
    static QString hintText(const SetupModel& model);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void changed();
    void showStep();
    void refreshFrame();

    SetupModel& model_;
    QPixmap appIcon_;
    SetupStepIndicator* indicator_;
    QScrollArea* scroll_;
    QPointer<SetupScreen> screen_;
    SetupStep shownStep_ = SetupStep::mode;
    QPushButton* back_;
    QPushButton* continue_;
    QLabel* hint_;
    std::vector<Platform::ObserverToken> tokens_;
};
