#pragma once

namespace Platform {
class Animator;
class Clock;
class FileSystem;
class MenuPresenter;
class PanelHost;
class Pointer;
class RunLoop;
} // namespace Platform

/// The platform facilities that both the bars' parts and each bar's window stand on, chosen once by
/// the composition root and handed down as one, so that no window is given a different set.
struct BarPlatform {
    Platform::RunLoop* loop = nullptr;
    Platform::Clock* clock = nullptr;
    Platform::FileSystem* fileSystem = nullptr;
    Platform::PanelHost* panels = nullptr;
    Platform::Pointer* pointer = nullptr;
    Platform::Animator* animator = nullptr;
    Platform::MenuPresenter* menus = nullptr;
};
