/*
 * Holds the single definition behind the header's lcApp declaration.
 */
#include "App/AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "tavrelin.app")
