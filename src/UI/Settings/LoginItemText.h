#pragma once
#include <QString>

#include "Platform/LoginItems.h"

/// The line under a login switch for a status, in Settings and in Setup alike.
QString loginItemStatusText(Platform::LoginItemStatus status);
