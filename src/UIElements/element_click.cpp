/*
 * Makes any widget act as a link. A filter owned by the widget runs the handler on a left-button
 * release inside it, or on an activation key while it has focus, and consumes that event. It also
 * underlines the widget's font while it has focus. The same handler backs the accessible Press
 * action.
 */
#include "element_click.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "element_accessibility.h"

namespace halvenmark::UIElements {

namespace {

bool is_activation_key(const QKeyEvent* key) {
    // Holding a key down runs the handler once, not once per repeat.
    if (key->isAutoRepeat()) return false;
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
}

class click_filter : public QObject {
public:
    click_filter(QWidget* owner, std::function<void()> handler)
        : QObject(owner), owner_(owner), handler_(std::move(handler)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != owner_) return false;
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            underline(event->type() == QEvent::FocusIn);
        // Focus events still reach the widget after the underline changes, since only activating
        // events return true.
        if (!activates(event)) return false;
        handler_();
        return true;
    }

private:
    // A link's text shows the keyboard focus as links do, underlined; metrics stay the same.
    void underline(bool focused) {
        QFont font = owner_->font();
        font.setUnderline(focused);
        owner_->setFont(font);
    }

    bool activates(QEvent* event) const {
        if (event->type() == QEvent::KeyPress) return is_activation_key(static_cast<QKeyEvent*>(event));
        if (event->type() != QEvent::MouseButtonRelease) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release outside the widget's rectangle runs nothing, as when the pointer is dragged
        // off before letting go.
        return mouse->button() == Qt::LeftButton && owner_->rect().contains(mouse->position().toPoint());
    }

    QWidget* owner_;
    std::function<void()> handler_;
};

}  // namespace

void make_clickable(QWidget* widget, std::function<void()> handler) {
    widget->setFocusPolicy(Qt::StrongFocus);
    set_accessible_press(widget, QAccessible::Link, handler);
    widget->installEventFilter(new click_filter(widget, std::move(handler)));
}

}  // namespace halvenmark::UIElements
