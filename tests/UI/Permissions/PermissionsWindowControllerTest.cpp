/*
 * Runs the real Permissions window over the simulated desktop and checks what a person sees and
 * can press on each page. The fixture gives the controller a model whose services are counted or
 * replaced, and the tests read texts and buttons back from the view. Grants reach the page through
 * the controller's one second poll, page moves through the model's own delay, and size changes
 * through a refit 0.05 s after the change, so the tests advance the clock by chosen steps. Widgets
 * queued for deletion have to be flushed by hand, as no Qt event loop runs between the steps.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include "Platform/Support/MemoryDefaults.h"
#include "Setup/SetupWorld.h"
#include "UI/AccessibilityProbe.h"
#include "UI/Permissions/PermissionsText.h"
#include "UI/Permissions/PermissionsWindowController.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PermissionsWindowControllerTestFile {

using SetupWorld::World;

namespace {

/// The Permissions window over the simulated desktop, with a relauncher the test controls.
struct Fixture {
    // The world comes first and the controller last, so the window and its model are destroyed
    // before the desktop and loop they point to.
    World w;
    std::shared_ptr<Platform::MemoryDefaults> defaults = std::make_shared<Platform::MemoryDefaults>("");
    bool relaunchWorks = true;
    int terminations = 0;
    int checks = 0;
    std::unique_ptr<PermissionsWindowController> controller;

    explicit Fixture(Platform::DesktopWords words = Platform::DesktopWords::original()) {
        // The desktop gets its words before the services, model and window are built, so none of
        // them can pick up the old wording.
        w.desk->useWords(std::move(words));
        auto s = PermissionsModel::platformServices(
            *w.desk, defaults, nullptr, [this] { ++terminations; }, w.mode);
        // The original check is copied and called inside the new one. The result stays the same,
        // and each poll of the accessibility state can be counted.
        auto check = s.checkAccessibility;
        s.checkAccessibility = [this, check] {
            ++checks;
            return check();
        };
        s.relaunch = [this] { return relaunchWorks; };
        auto model = std::make_unique<PermissionsModel>(w.loop, w.desk->workspace(), s);
        // The lambda keeps a plain pointer and no ownership. That is enough because the world in
        // this fixture owns the desktop and outlives the controller.
        Platform::Sim::SimDesktop* desk = w.desk.get();
        controller = std::make_unique<PermissionsWindowController>(
            std::move(model), w.loop, [desk](Platform::SettingsPane p) { return desk->openSettingsPane(p); });
    }
    PermissionsModel& model() { return controller->model(); }
    PermissionsView& view() { return *controller->view(); }
    // The titles come in the order of the view's buttons, with the default and disabled states
    // written behind them. One list comparison then checks order, default button and enabled state
    // together, for example "Continue (default) (disabled)".
    QStringList buttonTitles() {
        QStringList out;
        for (auto* b : view().buttons())
            out << b->text() + (b->isDefault() ? " (default)" : "") + (b->isEnabled() ? "" : " (disabled)");
        return out;
    }
    bool shows(const QString& text) { return view().texts().contains(text); }
    void press(const QString& title) {
        QPushButton* b = view().button(title);
        // A fatal check in a helper leaves this helper, not the calling test. It prevents the
        // click on a null button, and the test goes on with the failure recorded.
        ASSERT_NE(b, nullptr) << title.toStdString();
        b->click();
        // Qt holds back deleteLater until control returns to an event loop. Sending those events
        // here removes widgets the click has replaced, so the next lookup cannot find a button of
        // the old page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST(PermissionsWindowController, GrantOnTheDesktopShowsWithinThePollInterval) {
    Fixture f;
    f.controller->showAt(PermissionsPage::accessibility);
    EXPECT_TRUE(f.controller->isVisible());
    EXPECT_TRUE(f.shows("Accessibility: missing"));
    EXPECT_EQ(f.buttonTitles(), (QStringList{"Grant Access\u2026", "Continue (default) (disabled)"}));
    f.w.desk->setAccessibilityTrusted(true);
    // The first second lets the poll see the grant and update the page. The model's delay starts
    // at that poll, so the move to the next page needs the second one below.
    f.w.advance(1.0);
    EXPECT_TRUE(f.shows("Accessibility: granted"));
    EXPECT_FALSE(f.shows("Click Grant Access, then turn on Tavrelin in System Settings."));
    EXPECT_EQ(f.buttonTitles(), (QStringList{"Continue (default)"}));
    f.w.advance(1.0);
    EXPECT_EQ(f.model().page(), PermissionsPage::screenRecording);
    EXPECT_TRUE(f.shows("Screen Recording"));
}

TEST(PermissionsWindowController, PollsOnceASecondOnlyWhileOpen) {
    Fixture f;
    f.controller->startPolling();
    // The repeated call must keep the running timer. With two timers the three seconds below would
    // count six checks.
    f.controller->startPolling();
    // Checks made while the window was built or polling started are dropped, so the count covers
    // the timer alone.
    f.checks = 0;
    f.w.advance(3.0);
    EXPECT_EQ(f.checks, 3); // one timer, not two
    f.controller->close();
    EXPECT_FALSE(f.controller->isPolling());
    f.w.advance(3.0);
    EXPECT_EQ(f.checks, 3);
    // Showing the window starts the poll again after close has stopped it.
    f.controller->showAt(PermissionsPage::welcome);
    f.checks = 0;
    f.w.advance(2.0);
    EXPECT_EQ(f.checks, 2);
}

TEST(PermissionsWindowController, ClosingCallsTheAppButLeavesAPendingAdvance) {
    Fixture f;
    int closed = 0;
    f.controller->onClose = [&] { ++closed; };
    f.controller->showAt(PermissionsPage::accessibility);
    f.w.desk->setAccessibilityTrusted(true);
    // Polling by hand starts the model's one second delay at a known moment, before the window
    // closes.
    f.model().poll();
    f.controller->close();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(f.controller->isVisible());
    // Closing ended the controller's poll, but the delay belongs to the model and still runs out
    // on the loop. The next opening can therefore find the model one page further.
    f.w.advance(1.0);
    EXPECT_EQ(f.model().page(), PermissionsPage::screenRecording);
}

TEST(PermissionsWindowController, ScreenRecordingPageButtonsFollowTheState) {
    Fixture f;
    f.controller->showAt(PermissionsPage::screenRecording);
    const QString quitReopen =
        "After you allow Screen Recording, macOS asks to quit and reopen Tavrelin. Choose "
        "Quit & Reopen so the permission takes effect.";
    const QString restartText =
        "macOS often applies a new Screen Recording permission only after the app restarts. "
        "If you have already allowed it, restart Tavrelin.";
    // Grant Access is the default until a restart is offered; then Restart takes that place and
    // Grant Access stays as an ordinary button.
    EXPECT_EQ(f.buttonTitles(), (QStringList{"Continue Without Previews", "Grant Access\u2026 (default)"}));
    EXPECT_TRUE(f.shows(quitReopen));
    EXPECT_FALSE(f.shows(restartText));

    f.press("Grant Access\u2026");
    // The request alone sets this flag, even though a first request shows the system prompt and
    // opens no settings page. The return to the app below depends on it.
    EXPECT_TRUE(f.model().openedScreenRecordingSettings);
    f.w.activateOwnApp();
    EXPECT_TRUE(f.shows(restartText));
    EXPECT_EQ(f.buttonTitles(),
              (QStringList{"Continue Without Previews", "Restart Tavrelin (default)", "Grant Access\u2026"}));

    // The relaunch cannot be arranged: the app stays and says so.
    f.relaunchWorks = false;
    // With relaunchWorks false the model must not quit, because nothing would start the app again.
    f.press("Restart Tavrelin");
    EXPECT_EQ(f.terminations, 0);
    EXPECT_TRUE(f.shows("Tavrelin could not restart itself. Quit Tavrelin and open it again."));

    f.w.desk->setScreenRecordingGranted(true);
    // One second is one poll, and that poll is how the page learns of the grant.
    f.w.advance(1.0);
    EXPECT_FALSE(f.shows(quitReopen));
    EXPECT_FALSE(f.shows(restartText));
    EXPECT_EQ(f.buttonTitles(), (QStringList{"Continue (default)"}));
    f.press("Continue");
    EXPECT_EQ(f.model().page(), PermissionsPage::done);
}

TEST(PermissionsWindowController, SettingsButtonOnADesktopWithoutSettingsPagesExplainsTheWay) {
    Fixture f;
    f.controller->showAt(PermissionsPage::done);
    EXPECT_TRUE(f.shows("Accessibility: missing"));
    EXPECT_TRUE(f.shows("Screen Recording: missing"));
    f.press("Settings");
    // The desktop records the attempt although it has no such page to open. The failed attempt is
    // what brings up the written instructions checked next.
    EXPECT_EQ(f.w.desk->openedSettingsPanes(), std::vector{Platform::SettingsPane::accessibility});
    EXPECT_TRUE(f.shows(QString::fromStdString(PermissionsText::manualInstructions(
        Platform::SettingsPane::accessibility, Platform::DesktopWords::original()))));
    EXPECT_EQ(f.w.desk->screenRecordingPrompts(), 0); // a direct link: no prompt, nothing stored
    EXPECT_TRUE(f.defaults->object("screenRecordingRequestedBefore").isAbsent());
    int finished = 0;
    f.model().onFinish = [&] { ++finished; };
    f.press("Start Using Tavrelin");
    EXPECT_EQ(finished, 1);
}

TEST(PermissionsWindowController, FitWindowGrowsAndShrinksDownwardsWithTheTopFixed) {
    Fixture f;
    f.controller->showAt(PermissionsPage::accessibility);
    QWidget* window = f.controller->window();
    window->move(40, 30);
    const int top = window->geometry().top();
    // This height belongs to the accessibility page with the permission missing, and it is the
    // reference for both the growth and the return below.
    const int small = window->height();
    f.controller->fitWindow();
    EXPECT_EQ(window->height(), small); // already fitting: untouched
    f.w.desk->setAccessibilityTrusted(true);
    f.model().goNext(); // the Screen Recording page is taller
    // The two steps lie on either side of the 0.05 s delay: nothing has changed at 0.04 s, and the
    // new height is there at 0.06 s.
    f.w.advance(0.04);
    EXPECT_EQ(window->height(), small); // refits come 0.05 s after the change
    f.w.advance(0.02);
    EXPECT_GT(window->height(), small);
    EXPECT_EQ(window->geometry().top(), top);
    EXPECT_EQ(window->width(), PermissionsView::width);
    // Trust is taken back before the page is opened again, because the granted page has other
    // texts and buttons and would not return to the measured height.
    f.w.desk->setAccessibilityTrusted(false);
    f.model().open(PermissionsPage::accessibility);
    f.w.advance(0.1);
    EXPECT_EQ(window->height(), small);
    EXPECT_EQ(window->geometry().top(), top);
}

TEST(PermissionsWindowController, ThePersonCannotResizeItAndADisplayChangeRefitsIt) {
    Fixture f;
    f.controller->showAt(PermissionsPage::accessibility);
    QWidget* window = f.controller->window();
    const QSize fitted = window->size();
    // Equal minimum and maximum sizes fix the window for the person and for resize calls alike. A
    // refit therefore has to move both limits along with the size.
    EXPECT_EQ(window->minimumSize(), fitted);
    EXPECT_EQ(window->maximumSize(), fitted);
    window->resize(fitted.width(), fitted.height() + 80);
    EXPECT_EQ(window->size(), fitted) << "a drag on the frame changes nothing";

    // Moved half off its display; the display's work area changes: it is inside again.
    const QRect area = window->screen()->availableGeometry();
    // The left edge is put 100 pixels before the right end of the work area, so most of the window
    // hangs outside.
    window->move(area.right() - 100, area.top() + 10);
    // The signal is sent by hand with the unchanged area. The handler must react to the signal
    // itself and put the window right at once, since no time is advanced before the checks.
    emit window->screen()->availableGeometryChanged(area);
    EXPECT_LE(window->geometry().right(), area.right());
    EXPECT_EQ(window->size(), fitted);
}

TEST(PermissionsWindowController, FitWindowKeepsTheWindowInsideItsScreen) {
    // The work area starts 25 below the top of the screen. Its bottom edge is at 25 + 575 = 600
    // and its right edge at 800, and the expected frames below follow from these.
    const QRect visible(0, 25, 800, 575);
    struct Row {
        const char* name;
        QRect current;
        QSize wanted;
        // Empty means that the frame is left alone, either because it already fits or because the
        // wanted size is not usable.
        std::optional<QRect> want;
    };
    // A frame first takes the wanted size, cut to the work area, and is then shifted inside. From
    // y 400 a height of 300 would end at 700, so it moves up by 100 to y 300. From x 700 a width
    // of 520 would end at 1220, so it moves left to x 280. An unchanged size still gives a frame
    // when the position has to change.
    const Row rows[] = {
        {"grows downwards", {100, 100, 520, 300}, {520, 400}, QRect(100, 100, 520, 400)},
        {"same size: untouched", {100, 100, 520, 300}, {520, 300}, std::nullopt},
        {"would leave the bottom: moved up", {100, 400, 520, 150}, {520, 300}, QRect(100, 300, 520, 300)},
        {"taller than the screen: as tall as it", {100, 100, 520, 300}, {520, 900}, QRect(100, 25, 520, 575)},
        {"left above the top: moved down", {100, 0, 520, 300}, {520, 300}, QRect(100, 25, 520, 300)},
        {"off to the right: moved in", {700, 100, 520, 300}, {520, 300}, QRect(280, 100, 520, 300)},
        {"no size: nothing", {100, 100, 520, 300}, {0, 300}, std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PermissionsWindowController::fittedFrame(r.current, r.wanted, visible), r.want) << r.name;

    // The real window near the bottom of its screen stays on it when its page grows.
    Fixture f;
    f.controller->showAt(PermissionsPage::accessibility);
    QWidget* window = f.controller->window();
    const QRect area = window->screen()->availableGeometry();
    // QRect::bottom() is the last row inside the area, so the 1 makes the window end exactly on
    // it. Any growth downwards would then leave the screen.
    window->move(area.left() + 10, area.bottom() - window->height() + 1);
    f.model().goNext();
    f.w.advance(0.1);
    EXPECT_LE(window->geometry().bottom(), area.bottom());
    EXPECT_GE(window->geometry().top(), area.top());
}

TEST(PermissionsWindowController, WelcomePageAndItsContinue) {
    Fixture f;
    f.controller->showAt(PermissionsPage::welcome);
    EXPECT_EQ(f.controller->window()->windowTitle(), "Permissions (Tavrelin)");
    EXPECT_TRUE(f.shows("Welcome to Tavrelin"));
    EXPECT_TRUE(f.shows("Privacy"));
    // The symbol is unpacked because the entries are pairs, but only the statement is text the
    // view can be asked for.
    for (const auto& [symbol, statement] : PermissionsText::promises(Platform::DesktopWords::original()))
        EXPECT_TRUE(f.shows(QString::fromStdString(statement)));
    f.press("Continue");
    EXPECT_EQ(f.model().page(), PermissionsPage::accessibility);
}

/// Return as the window delivers it: to the focused widget, else to the window itself.
void pressReturn(Fixture& f, Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* window = f.controller->window();
    // A key goes to the focused widget first. With no focus inside the window, the window itself
    // must still handle it.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    // sendEvent delivers the key before it returns, so the page has already reacted when the
    // deferred deletions are flushed.
    QApplication::sendEvent(target, &press);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PermissionsWindowController, ReturnPressesTheDefaultButtonOfEveryPage) {
    {
        Fixture f;
        f.controller->showAt(PermissionsPage::welcome);
        pressReturn(f);
        EXPECT_EQ(f.model().page(), PermissionsPage::accessibility) << "welcome: Continue";
    }
    {
        Fixture f;
        f.controller->showAt(PermissionsPage::screenRecording);
        // The focus on another button does not take Return from the default one.
        QPushButton* other = f.view().button("Continue Without Previews");
        ASSERT_NE(other, nullptr);
        other->setFocus();
        // The Enter key of the number pad arrives with KeypadModifier set. It has to count as
        // Return, so a test for no modifiers at all would be too strict.
        pressReturn(f, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(f.model().openedScreenRecordingSettings) << "screen recording: Grant Access";
        // The focused button would have declined the previews and gone to the done page. Staying
        // here shows that it was not the one pressed.
        EXPECT_EQ(f.model().page(), PermissionsPage::screenRecording);
    }
    {
        Fixture f;
        int finished = 0;
        f.model().onFinish = [&] { ++finished; };
        f.controller->showAt(PermissionsPage::done);
        pressReturn(f);
        EXPECT_EQ(finished, 1) << "done: Start Using Tavrelin";
    }
}

TEST(PermissionsWindowController, ReturnLeavesADisabledDefaultAloneAndControlReturnIsNotReturn) {
    Fixture f;
    f.controller->showAt(PermissionsPage::accessibility);
    ASSERT_EQ(f.buttonTitles(), (QStringList{"Grant Access\u2026", "Continue (default) (disabled)"}));
    // Continue is disabled while the permission is missing, and Return must not get round that.
    pressReturn(f);
    EXPECT_EQ(f.model().page(), PermissionsPage::accessibility);
    Fixture g;
    g.controller->showAt(PermissionsPage::welcome);
    // Continue is enabled on the welcome page, as the plain Return test shows, so the Control
    // modifier alone keeps the page from changing.
    pressReturn(g, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(g.model().page(), PermissionsPage::welcome);
}

/// Every text of every page, with both permissions missing and granted, and the way by hand shown.
QStringList permissionsTexts(Fixture& f) {
    QStringList texts;
    // Two permission states times four pages give eight page views, and their texts are added to
    // one list. Repeated texts stay in it, which does no harm to a search for words.
    for (bool granted : {false, true}) {
        f.w.desk->setAccessibilityTrusted(granted);
        f.w.desk->setScreenRecordingGranted(granted);
        for (PermissionsPage page : {PermissionsPage::welcome, PermissionsPage::accessibility,
                                     PermissionsPage::screenRecording, PermissionsPage::done}) {
            f.controller->showAt(page);
            // The restart offer is switched on by hand while the permissions are missing, so its
            // texts are collected without playing the whole request and return.
            f.model().showRestart = !granted;
            // The button's title depends on the desktop's words, so it is looked up by phrase.
            // Pressing it brings up the written instructions, which are then collected too.
            if (page == PermissionsPage::done)
                f.press(QString::fromStdString(
                    f.model().words().text(Platform::Phrase::permissionSettingsButton)));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            texts << f.view().texts();
            for (auto* b : f.view().buttons())
                texts << b->text();
            // The settings buttons of the status rows are also found by object name, so their
            // titles are in the list whether or not buttons() includes them.
            for (auto* b : f.view().findChildren<QPushButton*>("permissionSettings"))
                texts << b->text();
        }
    }
    return texts;
}

TEST(PermissionsWindowController, OnX11EveryPageSpeaksOfThisDesktop) {
    Fixture x11(Platform::DesktopWords::freedesktop({"PCManFM", "Debian GNU/Linux 12"}));
    // The whole list is gathered before any word is checked, so one foreign word on any page or in
    // either permission state fails the test and is printed with its sentence.
    const QStringList texts = permissionsTexts(x11);
    for (const char* word :
         {"macOS", "Finder", "menu bar", "System Settings", "Privacy & Security", "Dock", "Apple"})
        for (const QString& t : texts)
            EXPECT_FALSE(t.contains(word)) << word << " in: " << t.toStdString();
    EXPECT_TRUE(texts.contains(QString::fromStdString(
        Platform::DesktopWords::freedesktopText(Platform::Phrase::accessibilityManualSteps))));
    // A status row offers the written way, since this desktop has no settings page to open.
    EXPECT_TRUE(texts.contains("Show How\u2026"));
    EXPECT_FALSE(texts.contains("Settings"));

    // The same collection with the original words must contain the macOS sentences. This shows
    // that the search above looked through text where such words could turn up.
    Fixture original;
    const QStringList first = permissionsTexts(original);
    EXPECT_TRUE(first.contains("macOS may ask you from time to time to confirm this permission again."));
    EXPECT_TRUE(first.contains("You can revoke any permission at any time in System Settings."));
    EXPECT_TRUE(first.contains("Settings"));
}

// A default button's frame looked the same with the keyboard on it or not; on every page the
// keyboard's place shows on each enabled button. No button there is checkable: a click, Space and
// an assistive tool's Press all run the same action.
TEST(PermissionsView, TheKeyboardsPlaceShowsOnEveryButtonAndNoneIsCheckable) {
    using AccessibilityProbe::ringPixels;
    for (const PermissionsPage page : allPermissionsPages) {
        SCOPED_TRACE(static_cast<int>(page));
        Fixture f;
        f.controller->showAt(page);
        // Qt reports a widget as focused only while its window is the active one, so without this
        // the hasFocus check below would fail.
        QApplication::setActiveWindow(f.controller->window());
        int ringed = 0;
        for (QPushButton* b : f.view().findChildren<QPushButton*>()) {
            // This is checked before the skip below, so disabled, hidden and status row buttons
            // are covered too.
            EXPECT_FALSE(b->isCheckable()) << b->text().toStdString();
            // A disabled button cannot take the focus and a hidden one shows no ring. isVisibleTo
            // asks about visibility relative to the view, whatever the state of the window around
            // it.
            if (!b->isEnabled() || !b->isVisibleTo(&f.view()) || b->objectName() == "permissionSettings")
                continue;
            ++ringed;
            // The button is first drawn without focus. A count of zero there means that the pixels
            // counted later come from the focus and not from the default button's own frame.
            b->clearFocus();
            EXPECT_EQ(ringPixels(b->grab().toImage()), 0) << b->text().toStdString();
            b->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(b->hasFocus()) << b->text().toStdString();
            // The limit is about the button's outline. For a button of 100 by 30, drawn at one
            // image pixel per unit, it is 260, while a closed line one pixel wide has 256 and
            // would not be enough.
            EXPECT_GT(ringPixels(b->grab().toImage()), 2 * (b->width() + b->height()))
                << b->text().toStdString();
        }
        // If all buttons were skipped, the loop would pass without checking a ring, so each page
        // must offer at least one.
        EXPECT_GE(ringed, 1);
    }
}

} // namespace PermissionsWindowControllerTestFile
