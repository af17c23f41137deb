#include "element_click.h"

#include <QEvent>
#include <QMouseEvent>

namespace halvenmark::UIElements {

namespace {

class left_click_filter : public QObject {
public:
    left_click_filter(QWidget* owner, std::function<void()> handler)
        : QObject(owner), owner_(owner), handler_(std::move(handler)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == owner_ && event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && owner_->rect().contains(mouse->position().toPoint())) {
                handler_();
                return true;
            }
        }
        return false;
    }

private:
    QWidget* owner_;
    std::function<void()> handler_;
};

}  // namespace

void on_left_click(QWidget* widget, std::function<void()> handler) {
    widget->installEventFilter(new left_click_filter(widget, std::move(handler)));
}

}  // namespace halvenmark::UIElements
