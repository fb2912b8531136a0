/*
 * Composes a feedback draft as a mailto URL and hands it to the desktop, or else shows an alert
 * that offers the address for copying. `open` gets the URL from `url`, which fills `body` from the
 * bundle's dictionary. The system line arrives ready in `Desktop`; `systemLine` makes one from
 * `systemVersion`.
 */
#include "App/About/FeedbackMail.h"

#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>

#include "App/About/AboutText.h"

namespace FeedbackMail {

std::string body(const std::optional<std::string>& shortVersion, const std::optional<std::string>& build,
                 const std::string& systemLine) {
    return "\n\n\nTavrelin " + shortVersion.value_or("unknown") + " (" + build.value_or("unknown") + ")\n" +
           systemLine;
}

std::string url(const Platform::PlistValue& bundleInfo, const std::string& systemLine) {
    const auto info = bundleInfo.dictionaryOrEmpty();
    auto text = [&](const char* key) -> std::optional<std::string> {
        const auto it = info.find(key);
        if (it == info.end()) return std::nullopt;
        if (const std::string* s = it->second.asString()) return *s;
        return std::nullopt;
    };
    QUrlQuery query;
    query.addQueryItem("subject", "Tavrelin feedback");
    query.addQueryItem("body", QString::fromStdString(body(text("CFBundleShortVersionString"),
                                                           text("CFBundleVersion"), systemLine)));
    // A plus sign left as it is reads as a space in a mail URL's query.
    QString encoded = query.query(QUrl::FullyEncoded);
    // This follows the full encoding, so the percent sign it adds is not encoded again, and strict
    // mode below keeps the escape: a version "1.2+3" travels as "1.2%2B3".
    encoded.replace("+", "%2B");
    QUrl mail;
    mail.setScheme("mailto");
    mail.setPath(AboutText::feedbackAddress);
    mail.setQuery(encoded, QUrl::StrictMode);
    return mail.toString(QUrl::FullyEncoded).toStdString();
}

void open(const Desktop& desktop, const Platform::PlistValue& bundleInfo) {
    const bool canMail = desktop.hasHandlerForScheme && desktop.hasHandlerForScheme("mailto");
    // A callback that is not set counts as a failure, so the alert gets its turn. Without a mail
    // handler the URL is not even built.
    if (canMail && desktop.openURL && desktop.openURL(url(bundleInfo, desktop.systemLine))) return;
    if (!desktop.alerts) return;
    if (desktop.activateApp) desktop.activateApp();
    Platform::AlertSpec alert;
    alert.message = "No email app found";
    alert.informativeText = std::string("Please send your feedback to ") + AboutText::feedbackAddress + ".";
    alert.buttons = {"Copy Address", "OK"};
    const auto chosen = desktop.alerts->run(alert).buttonIndex();
    if (chosen == 0 && desktop.copyText) desktop.copyText(AboutText::feedbackAddress);
}

std::string systemVersion() {
    return QSysInfo::productVersion().toStdString();
}

std::string systemLine(const Platform::DesktopWords& words) {
    return words.text(Platform::Phrase::feedbackSystemLine, {{"version", systemVersion()}});
}

} // namespace FeedbackMail
