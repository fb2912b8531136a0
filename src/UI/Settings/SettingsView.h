#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include "Base/Observable.h"
#include "Base/ObserverToken.h"
#include "Base/PlistValue.h"
#include "Platform/SettingsPane.h"
#include "UI/Settings/SettingsPane.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class SettingsGroup;
class SettingsModel;
class SettingsRow;
class SettingsRowList;
class ShortcutRecorder;
namespace Platform {
class RunLoop;
}

/// The content of one pane of the Settings window. Every control shows a field of the model and
/// writes the person's change into it; the model stores and applies it. Nothing is kept here but
/// which pane this is: every announcement of the model re-reads the controls.
class SettingsView : public QWidget {
  public:
    SettingsView(SettingsModel& model, SettingsPane pane, Platform::RunLoop& loop, QWidget* parent = nullptr);
    ~SettingsView() override;

    SettingsPane pane() const { return pane_; }
    /// Re-reads every control from the model.
    void sync();
    /// The height the pane needs at its width of 520 points, wrapped captions included.
    int fittingHeight() const;

    /// "1.2 (57)" from a program's information dictionary; "?" for each missing or non-text part.
    static std::string versionText(const Platform::PlistValue& info);

    ShortcutRecorder* recorder() const { return recorder_; }

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void buildGeneral();
    void buildBar();
    void buildPinned(QVBoxLayout* layout);
    void buildShortcutsEditor(SettingsGroup* group);
    void buildFolders(QVBoxLayout* layout);
    void buildPositions(QVBoxLayout* layout);
    void buildWindows();
    SettingsGroup* pinnedGroup_ = nullptr;
    void buildClicks();
    void buildPermissions();

    SettingsGroup* addGroup(const std::optional<QString>& header = std::nullopt);
    QCheckBox* makeSwitch(Observable<bool>& field, const char* name);
    template <class E>
    QComboBox* makePicker(Observable<E>& field, const char* name, std::vector<std::pair<QString, E>> options);
    QPushButton* makeButton(const QString& text, const char* name, std::function<void()> action);
    QWidget* sliderBlock(const std::string& symbol, const std::string& color, const QString& title,
                         Observable<double>& field, const char* name, int min, int max, int step,
                         std::function<QString(double)> valueText);
    void onSync(std::function<void()> sync) { syncs_.push_back(std::move(sync)); }
    /// The way to `pane`'s permission by hand, while its settings page could not be opened.
    std::optional<QString> manualSteps(Platform::SettingsPane pane) const;

    SettingsModel& model_;
    const SettingsPane pane_;
    Platform::RunLoop& loop_;
    QVBoxLayout* layout_;
    ShortcutRecorder* recorder_ = nullptr;
    std::vector<std::function<void()>> syncs_;
    std::optional<Platform::ObserverToken> token_;
};
