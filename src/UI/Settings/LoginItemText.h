#pragma once
#include <QString>

#include "Base/DesktopWords.h"
#include "Platform/LoginItems.h"

/// The line under a login switch for a status, in Settings and in Setup alike, in the desktop's words.
QString loginItemStatusText(Platform::LoginItemStatus status, const Platform::DesktopWords& words);
