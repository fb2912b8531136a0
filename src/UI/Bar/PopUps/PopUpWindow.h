#pragma once
#include <QWidget>
#include <memory>

#include "Base/Geometry.h"
#include "Platform/PanelHost.h"

/// Helpers shared by the floating pop-ups of a bar: a panel whose whole widget is one content view,
/// and conversions between a widget's points and global points (y up).
namespace PopUpWindow {
/// Makes `content` a child of `top` that always fills it.
void fill(QWidget* top, QWidget* content);
/// A new panel with `content` filling its widget; a `cornerRadius` above 0 makes the window a
/// rounded rectangle (its content draws nothing outside it).
std::unique_ptr<Platform::PanelWindow> make(Platform::PanelHost& host, const Platform::PanelStyle& style,
                                            QWidget* content, double cornerRadius = 0);
/// The global point (y up) of `local` in `widget`, which lies in `window`.
Point toScreen(const Platform::PanelWindow& window, const QWidget* widget, QPointF local);
/// Sets a panel's size, keeping its origin, and the size of its content.
void resize(Platform::PanelWindow& window, Size size);
} // namespace PopUpWindow
