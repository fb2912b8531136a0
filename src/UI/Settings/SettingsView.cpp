/*
 * Builds the widgets of one pane and keeps them in step with the model. The constructor runs the
 * pane's build function, which adds groups and registers closures through onSync; sync() runs
 * those closures in the order they were registered. Switches and sliders write straight into the
 * model's observable fields, and their closures block signals while reading the fields back, so a
 * refresh is not taken for a person's change. On the bar pane, dropped apps go to the model as
 * paths to pin.
 */
#include "UI/Settings/SettingsView.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>

#include "Platform/SystemLocations.h"
#include "UI/AccessibleName.h"
#include "UI/Settings/SettingsBlocks.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Settings/SettingsSymbols.h"
#include "UI/Settings/SettingsViewParts.h"
#include "UI/TabOrder.h"

SettingsView::SettingsView(SettingsModel& model, SettingsPane pane, Platform::RunLoop& loop, QWidget* parent)
    : QWidget(parent), model_(model), pane_(pane), loop_(loop) {
    setObjectName(QString::fromUtf8(rawValue(pane).data()));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(20, 20, 20, 20);
    layout_->setSpacing(16);
    switch (pane) {
    case SettingsPane::general:
        buildGeneral();
        break;
    case SettingsPane::bar:
        buildBar();
        setAcceptDrops(true);
        break;
    case SettingsPane::windows:
        buildWindows();
        break;
    case SettingsPane::clicks:
        buildClicks();
        break;
    case SettingsPane::permissions:
        buildPermissions();
        break;
    }
    // Added after the pane's groups, so spare height gathers below them instead of spreading them
    // apart.
    layout_->addStretch(1);
    setFixedWidth(520);
    // The controls are built without values, so this first run fills them before changes are
    // observed.
    sync();
    token_ = model_.observeChanges([this] { sync(); });
}

SettingsView::~SettingsView() = default;

void SettingsView::sync() {
    for (const auto& s : syncs_)
        s();
    // Rows rebuilt just now were made after the rest of the pane.
    TabOrder::followLayout(this);
}

int SettingsView::fittingHeight() const {
    // Rows shown or hidden since the last layout pass must count, before the event loop gets to them.
    for (QLayout* l : findChildren<QLayout*>())
        l->invalidate();
    layout_->invalidate();
    // The fixed width of 520 decides where captions wrap, so the height is asked for that width.
    // Without a height-for-width layout, or with a result of 0, the size hint is used.
    const int h = layout_->hasHeightForWidth() ? layout_->totalHeightForWidth(520) : -1;
    return h > 0 ? h : sizeHint().height();
}

std::string SettingsView::versionText(const Platform::PlistValue& info) {
    // The three failures, no dictionary, no such key and a value that is not text, give the same
    // "?", so a missing build number reads "1.2 (?)".
    auto part = [&](const char* key) -> std::string {
        const auto* dict = info.asDictionary();
        if (!dict) return "?";
        auto it = dict->find(key);
        if (it == dict->end() || !it->second.asString()) return "?";
        return *it->second.asString();
    };
    return part("CFBundleShortVersionString") + " (" + part("CFBundleVersion") + ")";
}

SettingsGroup* SettingsView::addGroup(const std::optional<QString>& header) {
    auto* g = new SettingsGroup(header);
    layout_->addWidget(g);
    return g;
}

// The closures hold the field by reference, so it has to outlive this view.
QCheckBox* SettingsView::makeSwitch(Observable<bool>& field, const char* name) {
    auto* box = new QCheckBox;
    box->setObjectName(name);
    connect(box, &QCheckBox::toggled, this, [&field](bool on) { field = on; });
    onSync([box, &field] {
        // Without this, setChecked would emit toggled and write the value just read back into the
        // field.
        QSignalBlocker block(box);
        box->setChecked(field());
    });
    return box;
}

QPushButton* SettingsView::makeButton(const QString& text, const char* name, std::function<void()> action) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // Keeps Return in a dialog from pressing this button just because it has the focus.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return b;
}

QWidget* SettingsView::sliderBlock(const std::string& symbol, const std::string& color, const QString& title,
                                   Observable<double>& field, const char* name, int min, int max, int step,
                                   std::function<QString(double)> valueText) {
    auto* block = new QWidget;
    auto* v = new QVBoxLayout(block);
    v->setContentsMargins(12, 8, 12, 8);
    v->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(new SettingsBadge(symbol, SettingsSymbols::color(color)));
    auto* titleLabel = new QLabel(title);
    line->addWidget(titleLabel);
    line->addStretch(1);
    auto* value = new QLabel;
    value->setObjectName(QString(name) + "Value");
    line->addWidget(value);
    v->addLayout(line);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name);
    // The slider holds the value itself, so assistive tools read 48, not the step it stands at.
    slider->setRange(min, max);
    slider->setSingleStep(step);
    slider->setPageStep(step);
    auto* sliderLine = new QHBoxLayout;
    sliderLine->setContentsMargins(36, 0, 0, 0);
    sliderLine->addWidget(slider);
    v->addLayout(sliderLine);
    AccessibleName::byLabel(slider, titleLabel);
    connect(slider, &QSlider::valueChanged, this, [slider, &field, min, max, step](int at) {
        // A drag between two stops lands on the nearer one.
        const int stop = std::clamp(min + (at - min + step / 2) / step * step, min, max);
        // Moving the slider emits valueChanged again, this time with the stop itself, and that
        // second pass writes the field. Values between stops never reach the model from here.
        if (stop != at)
            slider->setValue(stop);
        else
            field = double(stop);
    });
    onSync([slider, value, &field, min, valueText] {
        QSignalBlocker blockSignals(slider);
        const double f = field();
        // lround has no defined result for infinity or NaN, so these show as min. The text still
        // gets the raw number, so valueText has to cope with them itself.
        slider->setValue(std::isfinite(f) ? static_cast<int>(std::lround(f)) : min);
        value->setText(valueText(f));
        // Read with its unit, as the text beside it shows it; told to screen readers only when it changes.
        if (slider->accessibleDescription() != value->text()) slider->setAccessibleDescription(value->text());
    });
    return block;
}

void SettingsView::dragEnterEvent(QDragEnterEvent* event) {
    if (pane_ != SettingsPane::bar || !event->mimeData()->hasUrls()) return;
    const QString extension = QString::fromStdString(Platform::SystemLocations::current().appBundleExtension);
    // One unsuitable item refuses the whole drag. The empty extension is tested apart because
    // every path ends with an empty string.
    for (const QUrl& url : event->mimeData()->urls())
        if (extension.isEmpty() || !url.isLocalFile() || !url.toLocalFile().endsWith(extension)) return;
    event->acceptProposedAction();
}

void SettingsView::dropEvent(QDropEvent* event) {
    if (pane_ != SettingsPane::bar || !event->mimeData()->hasUrls()) return;
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    model_.addPinnedAppPaths(paths);
    event->acceptProposedAction();
}
