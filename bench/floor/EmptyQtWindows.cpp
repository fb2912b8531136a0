// The floor for the side-by-side figures: a Qt Widgets program that shows N frameless, non-activating
// tool windows the size of a bar and does nothing else. Whatever Tavrelin uses above this is its own.
//
//   tavrelin_empty_qt COUNT [WIDTH HEIGHT]
#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const int width = argc > 2 ? std::max(1, std::atoi(argv[2])) : 900;
    const int height = argc > 3 ? std::max(1, std::atoi(argv[3])) : 64;
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int i = 0; i < count; ++i) {
        auto w =
            std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                   Qt::WindowDoesNotAcceptFocus);
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->setWindowTitle(QStringLiteral("Empty Qt"));
        w->setGeometry(100 + i * (width + 20), 900, width, height);
        w->show();
        windows.push_back(std::move(w));
    }
    return QApplication::exec();
}
