#pragma once
#include <functional>
#include <optional>
#include <string>

#include "Base/DesktopWords.h"
#include "Base/PlistValue.h"
#include "Platform/MenuPresenter.h"

/// Feedback sent as a mail draft to the project's address.
namespace FeedbackMail {

/// Three empty lines for the person's message, then the app's version and build ("unknown" when
/// missing) and the line that names the system ("macOS 14.1"). Values are used as given.
std::string body(const std::optional<std::string>& shortVersion, const std::optional<std::string>& build,
                 const std::string& systemLine);
/// The mail URL for a bundle: the feedback address with the subject and the body as query items.
/// A "+" stays a plus sign for the mail app (it is encoded, not read as a space).
std::string url(const Platform::PlistValue& bundleInfo, const std::string& systemLine);
/// The running system's version number.
std::string systemVersion();
/// The line of the body that names the running system, in the desktop's words.
std::string systemLine(const Platform::DesktopWords& words);

/// What starting a mail needs of the desktop.
struct Desktop {
    /// Whether any app is registered for a URL scheme ("mailto").
    std::function<bool(const std::string& scheme)> hasHandlerForScheme;
    /// Hands a URL to its default app; false when that failed at once.
    std::function<bool(const std::string& url)> openURL;
    /// Replaces the clipboard's content with plain text.
    std::function<void(const std::string& text)> copyText;
    /// Brings this app to the front before a modal alert.
    std::function<void()> activateApp;
    Platform::AlertPresenter* alerts = nullptr;
    /// The body's line that names the system (`systemLine`).
    std::string systemLine;
};

/// Starts a feedback mail for the bundle; when no mail app can take it, an alert offers to copy
/// the address. A URL merely handed to the desktop with no mail app registered is not a success.
void open(const Desktop& desktop, const Platform::PlistValue& bundleInfo);

} // namespace FeedbackMail
