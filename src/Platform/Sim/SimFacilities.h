/*
 * Declares five final classes nested in SimDesktop, each implementing one platform interface by
 * answering through a reference to the same desktop. The reference is the only data member in
 * each, so the views hold no state to keep in step: what one changes in the desktop is what the
 * others read. Nesting gives them access to SimDesktop's private members. A view doesn't own the
 * desktop and must not be used after it is gone.
 */
#pragma once
// The facility faces of SimDesktop: thin views that answer from the desktop's one world.

#include "Platform/Sim/SimDesktop.h"

namespace Platform::Sim {

class SimDesktop::ScreensView final : public Screens {
  public:
    explicit ScreensView(SimDesktop& desk) : desk_(desk) {}
    std::vector<ScreenInfo> screens() const override;
    NotificationCenter& notificationCenter() override;

  private:
    SimDesktop& desk_;
};

class SimDesktop::WindowServerView final : public WindowServer {
  public:
    explicit WindowServerView(SimDesktop& desk) : desk_(desk) {}
    PlistValue windowList(uint32_t options) const override;
    // An empty optional is a different answer from an update with nothing in it, so callers must
    // test the result before reading it.
    std::optional<WindowListUpdate>
    windowListUpdate(uint32_t options, const std::function<bool(const WindowStamp&)>& known) const override;
    std::optional<std::vector<WindowSignatureEntry>> windowSignatures(uint32_t options) const override;
    std::vector<uint32_t> activeDisplays() const override;
    Rect displayBounds(uint32_t displayID) const override;
    uint32_t mainDisplay() const override;
    std::optional<std::string> displayUUID(uint32_t displayID) const override;
    PlistValue managedDisplaySpaces() const override;
    PlistValue spacesForWindows(const std::vector<uint32_t>& windowIDs, int mask) const override;
    bool screenCaptureAccess() const override;
    bool requestScreenCaptureAccess() override;

  private:
    SimDesktop& desk_;
};

class SimDesktop::WorkspaceView final : public Workspace {
  public:
    explicit WorkspaceView(SimDesktop& desk) : desk_(desk) {}
    std::vector<RunningApp> runningApplications() const override;
    // A pid can lack a matching app, so the answer is optional and has to be checked before use;
    // the same holds for the frontmost app.
    std::optional<RunningApp> runningApplication(int32_t pid) const override;
    std::optional<RunningApp> frontmostApplication() const override;
    int32_t ownProcessID() const override;
    bool activate(int32_t pid, uint32_t options) override;
    bool hide(int32_t pid) override;
    bool unhide(int32_t pid) override;
    bool terminate(int32_t pid) override;
    bool forceTerminate(int32_t pid) override;
    // The completion is taken by value, so it can be moved from and kept after this call returns;
    // whatever it captures must live that long.
    void launchApplication(const std::string& appPath, LaunchCompletion completion) override;
    void open(const std::vector<std::string>& urls, const std::optional<std::string>& appPath,
              OpenCompletion completion) override;
    bool hasHandler(const std::string& scheme) const override;
    bool revealInFileManager(const std::vector<std::string>& paths) override;
    std::optional<std::string> appPath(const std::string& bundleID) const override;
    ImageRef appIcon(int32_t pid) const override;
    ImageRef ownAppIcon() const override;
    ActivationPolicy ownActivationPolicy() const override;
    void setOwnActivationPolicy(ActivationPolicy policy) override;
    NotificationCenter& notificationCenter() override;

  private:
    SimDesktop& desk_;
};

class SimDesktop::AccessibilityView final : public Accessibility {
  public:
    explicit AccessibilityView(SimDesktop& desk) : desk_(desk) {}
    bool isProcessTrusted() const override;
    AXElement applicationElement(int32_t pid) override;
    AXError setMessagingTimeout(const AXElement& element, double seconds) override;
    AXResult copyAttribute(const AXElement& element, const std::string& attribute) override;
    AXMultiResult copyAttributes(const AXElement& element, const std::vector<std::string>& attributes,
                                 bool stopOnError) override;
    AXError setAttribute(const AXElement& element, const std::string& attribute,
                         const AXValue& value) override;
    AXError performAction(const AXElement& element, const std::string& action) override;
    bool hasWindowIDLookup() const override;
    // Goes from an element to a window number; windowElement goes the other way, from an app's
    // element and a number to the window's element.
    AXWindowIDResult windowID(const AXElement& element) override;
    AXResult windowElement(const AXElement& app, uint32_t windowID) override;
    // The callback comes by value, so its captures may be needed long after this call.
    AXObserverResult createObserver(int32_t pid, AXObserver::Callback callback) override;

    /// The value of one attribute, the world locked and the app having answered.
    AXResult read(const AXElement& element, const std::string& attribute);

  private:
    // The vector holds plain pointers that own nothing. Use them only while the world stays
    // locked, because a window removed meanwhile would leave them dangling.
    std::vector<const SimWindow*> listedWindows(int32_t pid) const;
    /// Whether `pid`'s window list holds the window.
    bool lists(const SimWindow& w, int32_t pid) const;
    // Borrowed like the pointers of listedWindows, with the same limit on how long it may be kept.
    const SimWindow* mainWindow(int32_t pid) const;
    // The read helpers are split by kind of element. They are const, so answering an attribute
    // through them can't reassign anything in the view itself.
    AXResult readApplication(const SimApp& app, bool isDock, const std::string& attribute) const;
    AXResult readWindow(const AXElement& element, const std::string& attribute) const;
    // Takes no element, unlike readDockItem, which needs one to tell which item is meant.
    AXResult readDockList(const std::string& attribute) const;
    AXResult readDockItem(const AXElement& element, const std::string& attribute) const;
    AXResult readMenu(const SimApp& app, const AXElement& element, const std::string& attribute) const;

    SimDesktop& desk_;
};

class SimDesktop::ProcessExitView final : public ProcessExitWatcher {
  public:
    explicit ProcessExitView(SimDesktop& desk) : desk_(desk) {}
    // The handle is shared, so several holders can keep one watch; onExit is taken by value and
    // can outlive the call.
    std::shared_ptr<ProcessExitHandle> watch(int32_t pid, std::function<void()> onExit) override;

  private:
    SimDesktop& desk_;
};

} // namespace Platform::Sim
