#pragma once
#include <string>
#include <vector>

#include <QWidget>

#include "Setup/SetupStep.h"

/// The row of numbered circles above every setup step: finished steps carry a check mark, the
/// current one its number on the accent colour, later ones their number on the separator colour.
class SetupStepIndicator : public QWidget {
  public:
    enum class State { finished, current, later };
    struct Item {
        int number = 0;
        State state = State::later;
        std::string title;
        bool operator==(const Item&) const = default;
    };

    SetupStepIndicator(SetupStep current, std::vector<SetupStep> steps, QWidget* parent = nullptr);
    void set(SetupStep current, std::vector<SetupStep> steps);

    /// The items for `current` among `steps`, in order.
    static std::vector<Item> items(SetupStep current, const std::vector<SetupStep>& steps);
    /// "Appearance, step 3 of 5"; a current step not among `steps` counts as the first.
    static std::string accessibilityLabel(SetupStep current, const std::vector<SetupStep>& steps);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    SetupStep current_;
    std::vector<SetupStep> steps_;
};
