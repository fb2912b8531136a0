#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Base/Geometry.h"

namespace Platform {

/// Results of Accessibility requests. The numbers are the platform's own, because callers
/// branch on them (for example a notification that is already registered).
enum class AXError : int32_t {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidElement = -25202,
    invalidObserver = -25203,
    cannotComplete = -25204, // also what a request gets when the app did not answer in time
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    notificationAlreadyRegistered = -25209,
    notificationNotRegistered = -25210,
    apiDisabled = -25211,
    noValue = -25212,
};

/// One element of another app's interface (the app itself, a window, a list, an item). The
/// backend mints them; two handles are equal exactly when they name the same element.
struct AXElement {
    int32_t pid = 0;
    uint64_t token = 0;
    bool isNull() const { return pid == 0 && token == 0; }
    bool operator==(const AXElement&) const = default;
};

struct AXElementHash {
    std::size_t operator()(const AXElement& e) const {
        return std::hash<uint64_t>()(e.token * 1000003u ^
                                     static_cast<uint64_t>(static_cast<uint32_t>(e.pid)));
    }
};

/// A URL value ("file:///Applications/Mail.app/").
struct AXURL {
    std::string text;
    bool operator==(const AXURL&) const = default;
};

/// An attribute value. Positions and sizes are in the window server's space (y down). In the
/// answer of a multi-attribute read, an attribute that failed holds its `AXError`.
class AXValue {
  public:
    using Storage = std::variant<std::monostate, bool, int64_t, double, std::string, Point, Size, AXURL,
                                 AXElement, std::vector<AXElement>, AXError>;
    AXValue() = default;
    AXValue(bool v) : v_(v) {}
    AXValue(int v) : v_(static_cast<int64_t>(v)) {}
    AXValue(int64_t v) : v_(v) {}
    AXValue(double v) : v_(v) {}
    AXValue(const char* v) : v_(std::string(v)) {}
    AXValue(std::string v) : v_(std::move(v)) {}
    AXValue(Point v) : v_(v) {}
    AXValue(Size v) : v_(v) {}
    AXValue(AXURL v) : v_(std::move(v)) {}
    AXValue(AXElement v) : v_(v) {}
    AXValue(std::vector<AXElement> v) : v_(std::move(v)) {}
    AXValue(AXError v) : v_(v) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(v_); }
    std::optional<bool> asBool() const { return get<bool>(); }
    std::optional<int64_t> asInteger() const { return get<int64_t>(); }
    std::optional<double> asDouble() const { return get<double>(); }
    const std::string* asString() const { return std::get_if<std::string>(&v_); }
    std::optional<Point> asPoint() const { return get<Point>(); }
    std::optional<Size> asSize() const { return get<Size>(); }
    const AXURL* asURL() const { return std::get_if<AXURL>(&v_); }
    std::optional<AXElement> asElement() const { return get<AXElement>(); }
    const std::vector<AXElement>* asElements() const { return std::get_if<std::vector<AXElement>>(&v_); }
    /// The error held in place of a value (multi-attribute reads only).
    std::optional<AXError> asError() const { return get<AXError>(); }

    const Storage& storage() const { return v_; }
    bool operator==(const AXValue&) const = default;

  private:
    template <class T> std::optional<T> get() const {
        if (auto p = std::get_if<T>(&v_)) return *p;
        return std::nullopt;
    }
    Storage v_;
};

struct AXResult {
    AXError error = AXError::success;
    AXValue value;
    bool ok() const { return error == AXError::success; }
};

struct AXMultiResult {
    AXError error = AXError::success;
    std::vector<AXValue> values;
};

struct AXWindowIDResult {
    AXError error = AXError::success;
    uint32_t windowID = 0;
};

/// Attribute, action and notification names: the system's own texts.
namespace AXName {
inline constexpr const char* windows = "AXWindows";
inline constexpr const char* children = "AXChildren";
inline constexpr const char* role = "AXRole";
inline constexpr const char* subrole = "AXSubrole";
inline constexpr const char* title = "AXTitle";
inline constexpr const char* position = "AXPosition";
inline constexpr const char* size = "AXSize";
inline constexpr const char* minimized = "AXMinimized";
inline constexpr const char* main = "AXMain";
inline constexpr const char* focused = "AXFocused";
inline constexpr const char* frontmost = "AXFrontmost";
inline constexpr const char* hidden = "AXHidden";
inline constexpr const char* mainWindow = "AXMainWindow";
inline constexpr const char* focusedWindow = "AXFocusedWindow";
inline constexpr const char* statusLabel = "AXStatusLabel";
inline constexpr const char* url = "AXURL";
inline constexpr const char* menuBar = "AXMenuBar";
inline constexpr const char* enabled = "AXEnabled";

inline constexpr const char* raise = "AXRaise";
inline constexpr const char* press = "AXPress";

inline constexpr const char* applicationRole = "AXApplication";
inline constexpr const char* windowRole = "AXWindow";
inline constexpr const char* listRole = "AXList";
inline constexpr const char* dockItemRole = "AXDockItem";
inline constexpr const char* menuBarRole = "AXMenuBar";
inline constexpr const char* menuBarItemRole = "AXMenuBarItem";
inline constexpr const char* menuRole = "AXMenu";
inline constexpr const char* menuItemRole = "AXMenuItem";
inline constexpr const char* standardWindow = "AXStandardWindow";
inline constexpr const char* dialog = "AXDialog";
inline constexpr const char* floatingWindow = "AXFloatingWindow";
inline constexpr const char* applicationDockItem = "AXApplicationDockItem";
inline constexpr const char* folderDockItem = "AXFolderDockItem";
inline constexpr const char* trashDockItem = "AXTrashDockItem";
inline constexpr const char* separatorDockItem = "AXSeparatorDockItem";

inline constexpr const char* windowCreated = "AXWindowCreated";
inline constexpr const char* windowMiniaturized = "AXWindowMiniaturized";
inline constexpr const char* windowDeminiaturized = "AXWindowDeminiaturized";
inline constexpr const char* elementDestroyed = "AXUIElementDestroyed";
inline constexpr const char* created = "AXCreated";
inline constexpr const char* moved = "AXMoved";
inline constexpr const char* resized = "AXResized";
inline constexpr const char* titleChanged = "AXTitleChanged";
inline constexpr const char* valueChanged = "AXValueChanged";
inline constexpr const char* statusLabelChanged = "AXStatusLabelChanged";
} // namespace AXName

/// Watches one app's elements. Events reach the callback on the main thread, and only while the
/// observer is scheduled on the main run loop.
class AXObserver {
  public:
    using Callback = std::function<void(const AXElement& element, const std::string& notification)>;
    virtual ~AXObserver() = default;
    /// Registers `notification` on `element`; -25209 when it is registered already.
    virtual AXError addNotification(const AXElement& element, const std::string& notification) = 0;
    /// Adds the observer's source to the main run loop or removes it. Main thread only.
    virtual void setScheduled(bool scheduled) = 0;
    virtual bool isScheduled() const = 0;
};

struct AXObserverResult {
    AXError error = AXError::success;
    std::shared_ptr<AXObserver> observer;
};

/// The Accessibility interface of other apps. Every request is synchronous and may be made from
/// any thread; a request to an app that does not answer returns `cannotComplete` once the
/// element's messaging timeout has passed.
class Accessibility {
  public:
    /// The timeout every request of this system sets on the elements it asks.
    static constexpr double messagingTimeout = 0.25;

    virtual ~Accessibility() = default;

    /// Whether this process may use Accessibility; while not, requests fail with `apiDisabled`.
    virtual bool isProcessTrusted() const = 0;

    virtual AXElement applicationElement(int32_t pid) = 0;
    virtual AXError setMessagingTimeout(const AXElement& element, double seconds) = 0;

    virtual AXResult copyAttribute(const AXElement& element, const std::string& attribute) = 0;
    /// Reads several attributes in one request. With `stopOnError` the first failing attribute
    /// fails the request; without, a failing attribute puts its `AXError` in its slot.
    virtual AXMultiResult copyAttributes(const AXElement& element, const std::vector<std::string>& attributes,
                                         bool stopOnError) = 0;
    virtual AXError setAttribute(const AXElement& element, const std::string& attribute,
                                 const AXValue& value) = 0;
    virtual AXError performAction(const AXElement& element, const std::string& action) = 0;

    /// Whether the window-id lookup of window elements exists on this system.
    virtual bool hasWindowIDLookup() const = 0;
    /// The window server's id of a window element.
    virtual AXWindowIDResult windowID(const AXElement& element) = 0;
    /// The element of the window `windowID` among the windows the application element `app` lists,
    /// asked in one request without listing them all; `noValue` when the app lists no such window.
    /// Systems without the lookup answer `notImplemented`: then the app's window list is read.
    virtual AXResult windowElement(const AXElement& app, uint32_t windowID) {
        (void)app;
        (void)windowID;
        return {AXError::notImplemented, {}};
    }

    virtual AXObserverResult createObserver(int32_t pid, AXObserver::Callback callback) = 0;
};

} // namespace Platform

template <> struct std::hash<Platform::AXElement> : Platform::AXElementHash {};
