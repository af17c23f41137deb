/*
 * Gives a widget an Enter handler through an event filter parented to the widget, so the filter is
 * deleted with it.
 */
#include "element_keys.h"

#include <QEvent>
#include <QKeyEvent>

namespace halvenmark::UIElements {

namespace {

class enter_key_filter : public QObject {
public:
    enter_key_filter(QWidget* owner, std::function<void()> handler)
        : QObject(owner), owner_(owner), handler_(std::move(handler)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != owner_ || event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        handler_();
        // Returning true keeps the key from the widget itself; every other key and event passes
        // on.
        return true;
    }

private:
    QWidget* owner_;
    std::function<void()> handler_;
};

}  // namespace

void on_enter_key(QWidget* widget, std::function<void()> handler) {
    widget->installEventFilter(new enter_key_filter(widget, std::move(handler)));
}

}  // namespace halvenmark::UIElements
