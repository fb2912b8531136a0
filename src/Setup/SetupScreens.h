#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include "Base/ObserverToken.h"
#include "Setup/SetupModel.h"
#include "Setup/SetupPositionPicker.h"
#include "UI/AccessibleButton.h"
#include "UI/Permissions/GuideWidgets.h"

class QHBoxLayout;

/// One step's screen inside the setup frame; built when the step is entered, refreshed in place
/// on every announcement of the model while it stays.
class SetupScreen : public QWidget {
  public:
    explicit SetupScreen(SetupModel& model, QWidget* parent = nullptr) : QWidget(parent), model_(model) {}
    virtual void refresh() = 0;

  protected:
    SetupModel& model_;
};

/// A row that expands and collapses a section: a turning chevron and a title. The whole row is one
/// button, for the pointer, the keyboard and assistive tools alike.
class SetupDisclosure : public QWidget {
  public:
    SetupDisclosure(const QString& title, QWidget* parent = nullptr);
    void setOpen(bool open);
    bool isOpen() const { return open_; }
    std::function<void()> onToggle;

  protected:
    void mouseReleaseEvent(QMouseEvent*) override;
    void paintEvent(QPaintEvent*) override;

  private:
    GuideWidgets::Symbol* chevron_;
    AccessibleButton* button_;
    bool open_ = false;
};

/// A card of the mode step: the whole card is one button, selected while its mode is the chosen one.
class SetupModeCard : public GuideWidgets::Card {
  public:
    SetupModeCard(OperatingMode mode, const QString& symbol, const QString& title, const QString& summary,
                  QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    OperatingMode mode() const { return mode_; }
    std::function<void()> onClick;

  protected:
    void mouseReleaseEvent(QMouseEvent*) override;

  private:
    OperatingMode mode_;
    GuideWidgets::Symbol* mark_;
    AccessibleButton* button_;
    bool selected_ = false;
};

class SetupModeStep : public SetupScreen {
  public:
    SetupModeStep(SetupModel& model, const QPixmap& appIcon, QWidget* parent = nullptr);
    void refresh() override;
    SetupModeCard* card(OperatingMode mode) const {
        return mode == OperatingMode::strict ? strict_ : normal_;
    }
    QWidget* strictNote() const { return strictNote_; }

  private:
    /// The table of what each mode includes.
    QWidget* makeComparison();

    SetupModeCard* strict_;
    SetupModeCard* normal_;
    QWidget* strictNote_;
};

/// One permission's card on the permissions step.
class SetupPermissionCard : public GuideWidgets::Card {
  public:
    struct Content {
        QString symbol, name, tag, shortText;
        QStringList paragraphs, missing;
        QString grantedNote;
        /// The button that opens the system's settings page (or says how, where there is none).
        QString settingsButton;
    };
    SetupPermissionCard(const Content& content, std::function<void()> action, QWidget* parent = nullptr);
    void setGranted(bool granted);
    void setManualInstructions(const QString& text);
    SetupDisclosure* disclosure() const { return disclosure_; }
    QPushButton* settingsButton() const { return button_; }
    QLabel* allowedLabel() const { return allowed_; }
    QWidget* details() const { return details_; }
    QWidget* note() const { return note_; }
    QWidget* missingColumns() const { return missing_; }
    /// The texts of the two missing-feature columns.
    std::pair<QStringList, QStringList> missingTexts() const { return columns_; }

  private:
    /// The symbol, names, the "Allowed" mark and the settings button.
    QHBoxLayout* makeHeader(const Content& content, std::function<void()> action);
    /// What does not work without the permission, in two columns.
    QWidget* makeMissingColumns(const QStringList& missing);

    QPushButton* button_;
    QWidget* allowedRow_;
    QLabel* allowed_;
    SetupDisclosure* disclosure_;
    QWidget* details_;
    QWidget* note_ = nullptr;
    QWidget* missing_;
    QLabel* manual_;
    std::pair<QStringList, QStringList> columns_;
};

class SetupPermissionsContent : public SetupScreen {
  public:
    explicit SetupPermissionsContent(SetupModel& model, QWidget* parent = nullptr);
    void refresh() override;
    SetupPermissionCard* accessibilityCard() const { return accessibility_; }
    SetupPermissionCard* screenRecordingCard() const { return screen_; }

  private:
    SetupPermissionCard* accessibility_;
    SetupPermissionCard* screen_;
};

class SetupAppearanceStep : public SetupScreen {
  public:
    explicit SetupAppearanceStep(SetupModel& model, QWidget* parent = nullptr);
    void refresh() override;
    SetupPositionPicker* picker() const { return picker_; }
    QPushButton* solidButton() const { return solid_; }

  private:
    QWidget* makeMainDisplayBlock();
    QWidget* makePositionColumn();
    QWidget* makeHidingBlock(QWidget* parent);
    QWidget* makeStyleBlock(QWidget* parent);
    QWidget* makeSizeBlock();

    QCheckBox* main_;
    QComboBox* displays_;
    SetupPositionPicker* picker_;
    QLabel* different_;
    QComboBox* hiding_;
    QCheckBox* fade_;
    QPushButton* glass_;
    QPushButton* solid_;
    QSlider* slider_;
    QLabel* sizeLabel_;
};

class SetupStartupStep : public SetupScreen {
  public:
    explicit SetupStartupStep(SetupModel& model, QWidget* parent = nullptr);
    void refresh() override;
    QCheckBox* loginSwitch() const { return login_; }
    GuideWidgets::Row* loginRow() const { return loginRow_; }
    GuideWidgets::Row* errorRow() const { return errorRow_; }
    /// The experimental section's parts; null where the desktop offers no beta versions.
    SetupDisclosure* experimental() const { return disclosure_; }
    QWidget* betaGroup() const { return betaGroup_; }
    QCheckBox* betaSwitch() const { return beta_; }

  private:
    QWidget* makeExperimentalSection();

    QCheckBox* login_;
    /// While the login item is being changed: the status is not read back yet.
    bool changingLogin_ = false;
    GuideWidgets::Row* loginRow_;
    GuideWidgets::Row* errorRow_;
    QWidget* errorLine_;
    SetupDisclosure* disclosure_ = nullptr;
    QWidget* betaGroup_ = nullptr;
    QCheckBox* beta_ = nullptr;
};

class SetupDoneStep : public SetupScreen {
  public:
    explicit SetupDoneStep(SetupModel& model, QWidget* parent = nullptr);
    void refresh() override;
    GuideWidgets::Row* modeRow() const { return modeRow_; }
    GuideWidgets::Row* positionRow() const { return positionRow_; }
    /// Where Settings is found afterwards.
    QLabel* footer() const { return footer_; }

  private:
    GuideWidgets::Row* modeRow_;
    GuideWidgets::Row* positionRow_;
    QLabel* footer_;
};
