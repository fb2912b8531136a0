/*
 * Runs a Qt event loop that closing the last window does not end.
 */
#include "App/ProcessEntry.h"

#include <QApplication>

int ProcessEntry::run(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tavrelin");
    QApplication::setQuitOnLastWindowClosed(false);
    return QApplication::exec();
}
