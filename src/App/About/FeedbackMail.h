#pragma once
#include <optional>
#include <string>

#include "Platform/PlistValue.h"

/// Feedback sent as a mail draft to the project's address.
namespace FeedbackMail {

/// Three empty lines for the person's message, then the app's version and build ("unknown" when
/// missing) and the system's version. Values are used as given.
std::string body(const std::optional<std::string>& shortVersion, const std::optional<std::string>& build,
                 const std::string& systemVersion);
/// The mail URL for a bundle: the feedback address with the subject and the body as query items.
/// A "+" stays a plus sign for the mail app (it is encoded, not read as a space).
std::string url(const Platform::PlistValue& bundleInfo, const std::string& systemVersion);
/// The running system's version, as the body names it.
std::string systemVersion();

} // namespace FeedbackMail
