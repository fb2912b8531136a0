/*
 * Builds the explanation of why the desktop cannot be used, for a window and for the log. Both
 * draw on the same paragraphs, chosen by the problem's kind, so their wording cannot drift apart.
 * The window creates its labels once in the constructor and then only waits to be closed. The Quit
 * button and the title bar's close button both end in closeEvent, which reports through onClose;
 * the creator has to set that callback before then.
 */
#include "App/DesktopNeededWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace DesktopNeededText {

std::string title() {
    return "Tavrelin cannot run on this desktop";
}

// The first paragraph depends on the kind and the last two are the same for all kinds, so each
// listed kind gives three. detail is read only for noXServer, noWindowManager and otherPlatform.
std::vector<std::string> paragraphs(const DesktopProblem& problem) {
    std::vector<std::string> out;
    switch (problem.kind) {
    case DesktopProblem::Kind::wayland:
        out.push_back(
            "This is a Wayland session. Tavrelin sees other apps' windows only through X11. Where "
            "XWayland runs, you can try it with QT_QPA_PLATFORM=xcb tavrelin, knowing that apps that "
            "run natively on Wayland will not show on its bars.");
        break;
    case DesktopProblem::Kind::noXServer:
        out.push_back("Tavrelin could not reach an X server (" + problem.detail + ").");
        break;
    case DesktopProblem::Kind::noWindowManager:
        out.push_back("Tavrelin found an X server but cannot work with it: " + problem.detail + ".");
        break;
    case DesktopProblem::Kind::otherPlatform:
        out.push_back("Qt runs on its \"" + problem.detail +
                      "\" platform here, where Tavrelin cannot see other apps' windows.");
        break;
    case DesktopProblem::Kind::noX11Backend:
        out.push_back(
            "This copy of Tavrelin was built without its X11 desktop (the xcb libraries were missing "
            "when it was built).");
        break;
    }
    out.push_back("Tavrelin needs an X11 session with a window manager that follows the EWMH standard, as "
                  "Openbox, Xfwm, KWin, Mutter and most others do.");
    out.push_back("To see what Tavrelin does without such a desktop, start its demo on a simulated desktop "
                  "with invented apps and windows: TAVRELIN_DESKTOP=sim tavrelin");
    return out;
}

std::string logText(const DesktopProblem& problem) {
    std::string text = title() + ".";
    for (const auto& p : paragraphs(problem))
        text += " " + p;
    return text;
}

} // namespace DesktopNeededText

DesktopNeededWindow::DesktopNeededWindow(const DesktopProblem& problem, const QPixmap& icon)
    : QWidget(nullptr,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setWindowTitle("Tavrelin");
    // Closing hides the window without deleting it, so its creator stays responsible for
    // destroying it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(16);
    auto* iconLabel = new QLabel(this);
    iconLabel->setFixedSize(64, 64);
    // A null icon leaves the label's 64 by 64 space empty, and the text column keeps its place.
    if (!icon.isNull())
        iconLabel->setPixmap(icon.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    auto* heading = new QLabel(QString::fromStdString(DesktopNeededText::title()), this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    heading->setFont(bold);
    column->addWidget(heading);
    for (const auto& p : DesktopNeededText::paragraphs(problem)) {
        auto* text = new QLabel(QString::fromStdString(p), this);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(text);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* quit = new QPushButton("Quit", this);
    quit->setDefault(true);
    quit->setAutoDefault(true);
    QObject::connect(quit, &QPushButton::clicked, this, [this] { close(); });
    buttons->addWidget(quit);
    column->addLayout(buttons);
    row->addLayout(column, 1);
    setFixedWidth(520);
    // Wrapped labels need more height the narrower they are, so the height is worked out for the
    // fixed width of 520; the size hint serves as a lower bound.
    setFixedHeight(std::max(layout()->totalHeightForWidth(520), sizeHint().height()));
}

void DesktopNeededWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closed_) return;
    // Set before the callback runs, so a further close event, even one caused by onClose itself,
    // does not run it again.
    closed_ = true;
    if (onClose) onClose();
}
