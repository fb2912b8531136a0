#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>

#include "FuzzTargets.h"

// Readers may use Qt's text, XML and image facilities, and some look at the home folder or the
// data folders: give them a headless application, a fixed locale and time zone and a home of their own.
void fuzzInitialise(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TZ", "UTC", 1);
    setenv("LANG", "C.UTF-8", 1);
    static QTemporaryDir home;
    setenv("HOME", home.path().toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8().constData(), 1);
    tzset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    static QGuiApplication app(*argc, *argv);
}

#ifdef TAVRELIN_LIBFUZZER
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzInitialise(argc, argv);
    return 0;
}
#endif
