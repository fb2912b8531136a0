/*
 * Creates and destroys a bar's record here, where unique_ptr sees the label panel's whole type.
 */
#include "UI/Bar/Parts/Bar.h"

#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/PopUps/SamplePreviewLabelPanel.h"

Bar::Bar(int seq_, std::shared_ptr<DockPanel> panel_, SnapPosition position_)
    : seq(seq_), panel(std::move(panel_)), position(position_) {}

Bar::~Bar() = default;
