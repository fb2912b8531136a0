/*
 * Builds a small pill-shaped window that reads "PREVIEW", to mark a bar as a sample. The
 * constructor sets up everything, nesting a glass background in the window and a centred label in
 * that; afterwards only the glass can be switched here.
 */
#include "UI/Bar/PopUps/SamplePreviewLabelPanel.h"

#include <QtGui/QFont>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "Platform/PanelHost.h"
#include "UI/Bar/PopUps/GlassBackgroundView.h"
#include "UI/SystemFont.h"

SamplePreviewLabelPanel::SamplePreviewLabelPanel(Platform::PanelHost& host, bool glass) {
    Platform::PanelStyle style;
    style.level = Platform::PanelLevel::bar;
    // The label takes no mouse input.
    style.ignoresMouse = true;
    style.hasShadow = true;
    window_ = host.makePanel(style);
    // The window and the glass background use the same radius, half of `height`, so their corners
    // coincide.
    window_->setRoundedShape(height / 2);
    QWidget* root = window_->widget();
    root->setAccessibleName("Preview. This bar is a sample.");
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    background_ = new GlassBackgroundView(GlassSurface::bar, height / 2, glass, root);
    layout->addWidget(background_);
    auto* inner = new QVBoxLayout(background_);
    inner->setContentsMargins(0, 2, 0, 2);
    auto* text = new QLabel("PREVIEW", background_);
    QFont font = text->font();
    font = SystemFont::sized(font, 10);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    text->setFont(font);
    text->setAlignment(Qt::AlignCenter);
    inner->addWidget(text);
}

SamplePreviewLabelPanel::~SamplePreviewLabelPanel() = default;

void SamplePreviewLabelPanel::setGlass(bool on) {
    background_->setGlass(on);
}
