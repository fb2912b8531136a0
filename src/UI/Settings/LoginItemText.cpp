#include "UI/Settings/LoginItemText.h"

QString loginItemStatusText(Platform::LoginItemStatus status) {
    switch (status) {
    case Platform::LoginItemStatus::notRegistered:
        return "Off.";
    case Platform::LoginItemStatus::enabled:
        return "On. Tavrelin opens automatically when you log in.";
    case Platform::LoginItemStatus::requiresApproval:
        return "Approval required. Open System Settings, choose General, then Login Items, and allow "
               "Tavrelin.";
    case Platform::LoginItemStatus::notFound:
        return "macOS cannot find the app. Please move Tavrelin to the Applications folder.";
    }
    return "The status is unknown.";
}
