/*
 * Turns a login item's status into one line of text, fixed for on and off, and taken from the
 * desktop's words for the other two.
 */
#include "UI/Settings/LoginItemText.h"

QString loginItemStatusText(Platform::LoginItemStatus status, const Platform::DesktopWords& words) {
    switch (status) {
    case Platform::LoginItemStatus::notRegistered:
        return "Off.";
    case Platform::LoginItemStatus::enabled:
        return "On. Tavrelin opens automatically when you log in.";
    case Platform::LoginItemStatus::requiresApproval:
        return QString::fromStdString(words.text(Platform::Phrase::loginApprovalRequired));
    case Platform::LoginItemStatus::notFound:
        return QString::fromStdString(words.text(Platform::Phrase::loginAppNotFound));
    }
    // Reached only by a value outside the four cases.
    return "The status is unknown.";
}
