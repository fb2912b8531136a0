#include "UI/Bar/PopUps/PopUpWindow.h"

#include <QEvent>

namespace {
/// Keeps the content the size of the panel's widget, at once (a layout would wait for the next
/// event loop turn, which tests and pictures taken right away would miss).
class PopUpFillFilter : public QObject {
  public:
    PopUpFillFilter(QWidget* top, QWidget* content) : QObject(top), content_(content) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) content_->setGeometry(static_cast<QWidget*>(watched)->rect());
        return false;
    }

  private:
    QWidget* content_;
};
} // namespace

namespace PopUpWindow {
void fill(QWidget* top, QWidget* content) {
    content->setParent(top);
    content->setGeometry(top->rect());
    top->installEventFilter(new PopUpFillFilter(top, content));
    content->show();
}

std::unique_ptr<Platform::PanelWindow> make(Platform::PanelHost& host, const Platform::PanelStyle& style,
                                            QWidget* content, double cornerRadius) {
    auto window = host.makePanel(style);
    fill(window->widget(), content);
    if (cornerRadius > 0) window->setRoundedShape(cornerRadius);
    return window;
}

Point toScreen(const Platform::PanelWindow& window, const QWidget* widget, QPointF local) {
    const QWidget* top = window.widget();
    const QPointF inTop =
        widget == top ? local
                      : QPointF(widget->mapTo(top, local.toPoint())) + (local - QPointF(local.toPoint()));
    const Rect f = window.frame();
    return {f.x + inTop.x(), f.y + f.height - inTop.y()};
}

void resize(Platform::PanelWindow& window, Size size) {
    Rect f = window.frame();
    f.width = size.width;
    f.height = size.height;
    window.setFrame(f);
}
} // namespace PopUpWindow
