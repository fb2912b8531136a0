#pragma once
// The facility faces of X11Desktop: thin views that answer from the desktop's one model.
#include <atomic>

#include "Platform/X11/X11Desktop.h"

namespace Platform::X11 {

struct X11Desktop::PendingAX {
    int32_t pid = 0;
    uint32_t on = 0;
    uint32_t subject = 0;
    std::string name;
};

class X11Desktop::ScreensView final : public Screens {
  public:
    explicit ScreensView(X11Desktop& desk) : desk_(desk) {}
    std::vector<ScreenInfo> screens() const override;
    NotificationCenter& notificationCenter() override { return desk_.center_; }

  private:
    X11Desktop& desk_;
};

class X11Desktop::WindowServerView final : public WindowServer {
  public:
    explicit WindowServerView(X11Desktop& desk) : desk_(desk) {}
    PlistValue windowList(uint32_t options) const override;
    std::optional<WindowListUpdate>
    windowListUpdate(uint32_t options, const std::function<bool(const WindowStamp&)>& known) const override;
    std::optional<std::vector<WindowSignatureEntry>> windowSignatures(uint32_t options) const override;
    std::vector<uint32_t> activeDisplays() const override;
    Rect displayBounds(uint32_t displayID) const override;
    uint32_t mainDisplay() const override;
    std::optional<std::string> displayUUID(uint32_t displayID) const override;
    PlistValue managedDisplaySpaces() const override;
    PlistValue spacesForWindows(const std::vector<uint32_t>& windowIDs, int mask) const override;
    // Nothing on this desktop withholds pictures or titles from a client.
    bool screenCaptureAccess() const override { return true; }
    bool requestScreenCaptureAccess() override { return true; }

  private:
    X11Desktop& desk_;
};

class X11Desktop::WorkspaceView final : public Workspace {
  public:
    explicit WorkspaceView(X11Desktop& desk) : desk_(desk) {}
    std::vector<RunningApp> runningApplications() const override;
    std::optional<RunningApp> runningApplication(int32_t pid) const override;
    std::optional<RunningApp> frontmostApplication() const override;
    int32_t ownProcessID() const override { return desk_.ownPID_; }
    bool activate(int32_t pid, uint32_t options) override;
    bool hide(int32_t pid) override { return desk_.hideApp(pid); }
    bool unhide(int32_t pid) override { return desk_.unhideApp(pid); }
    bool terminate(int32_t pid) override;
    bool forceTerminate(int32_t pid) override;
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
    NotificationCenter& notificationCenter() override { return desk_.center_; }

  private:
    /// Starts the entry's program with `targets`; the pid, or none with `error` set.
    std::optional<int32_t> spawn(const DesktopEntry& entry, const std::vector<std::string>& targets,
                                 std::string* error);
    /// Asks the entry's app over the session bus to activate or open `uris`; where it cannot be
    /// reached, starts its command line with `targets`. `done` runs later, on the main thread.
    void startOverBus(const DesktopEntry& entry, const std::vector<std::string>& uris,
                      const std::vector<std::string>& targets,
                      std::function<void(std::optional<int32_t>, const std::string&)> done);
    /// Opens one URL or path with the desktop's default application for it (mimeapps.list), Qt's
    /// opener and xdg-open only when that cannot; `done` gets whether it opened and why not.
    void openWithDefault(const std::string& url, OpenCompletion done);
    /// The installed entry that opens `url` by default: its MIME type's, else a parent type's.
    /// `what` says what the URL is, for a message.
    std::optional<DesktopEntry> defaultEntry(const std::string& url, std::string* what) const;
    X11Desktop& desk_;
};

/// Exits as the other interfaces number them: an app's key ends with the app, when its last process
/// has; any other number is a process of its own.
class X11Desktop::AppExitView final : public ProcessExitWatcher {
  public:
    explicit AppExitView(X11Desktop& desk) : desk_(desk) {}
    std::shared_ptr<ProcessExitHandle> watch(int32_t pid, std::function<void()> onExit) override;

  private:
    X11Desktop& desk_;
};

class X11Desktop::AccessibilityView final : public Accessibility {
  public:
    explicit AccessibilityView(X11Desktop& desk) : desk_(desk) {}
    bool isProcessTrusted() const override;
    AXElement applicationElement(int32_t pid) override { return AXElement{pid, 0}; }
    AXError setMessagingTimeout(const AXElement& element, double seconds) override;
    AXResult copyAttribute(const AXElement& element, const std::string& attribute) override;
    AXMultiResult copyAttributes(const AXElement& element, const std::vector<std::string>& attributes,
                                 bool stopOnError) override;
    AXError setAttribute(const AXElement& element, const std::string& attribute,
                         const AXValue& value) override;
    AXError performAction(const AXElement& element, const std::string& action) override;
    bool hasWindowIDLookup() const override { return true; }
    AXWindowIDResult windowID(const AXElement& element) override;
    AXResult windowElement(const AXElement& app, uint32_t windowID) override;
    AXObserverResult createObserver(int32_t pid, AXObserver::Callback callback) override;

  private:
    /// Mutex held.
    AXResult read(const AXElement& element, const std::string& attribute);
    X11Desktop& desk_;
};

} // namespace Platform::X11
