#pragma once
#include <QLoggingCategory>

/// The app's own messages ("tavrelin.app"): the process's start, its composition root and the delegate.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
