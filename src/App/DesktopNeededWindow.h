#pragma once
#include <functional>
#include <string>

#include <QPixmap>
#include <QString>
#include <QWidget>

/// Why the desktop the app was started on cannot be used.
struct DesktopProblem {
    enum class Kind {
        wayland,         ///< a Wayland session, where Qt draws natively
        noXServer,       ///< no X server could be reached
        noWindowManager, ///< an X server without an EWMH window manager
        otherPlatform,   ///< another Qt platform ("offscreen", "eglfs", …)
        noX11Backend,    ///< a build without the X11 desktop
    };
    Kind kind = Kind::otherPlatform;
    /// What was found: the Qt platform's name, or what the window manager lacks.
    std::string detail;
    bool operator==(const DesktopProblem&) const = default;
};

/// The texts that tell a person what the app needs and how to try its demo instead.
namespace DesktopNeededText {
std::string title();
/// What was found here, what the app needs, and the way to try the demo; one paragraph each.
std::vector<std::string> paragraphs(const DesktopProblem& problem);
/// The whole explanation as one text, for the log.
std::string logText(const DesktopProblem& problem);
} // namespace DesktopNeededText

/// The window shown in place of the bars on a desktop the app cannot use; the app quits when it
/// closes ("Quit" or the window's close button).
class DesktopNeededWindow : public QWidget {
  public:
    DesktopNeededWindow(const DesktopProblem& problem, const QPixmap& icon);
    /// Runs once, when the window closes.
    std::function<void()> onClose;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    bool closed_ = false;
};
