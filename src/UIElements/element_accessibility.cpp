#include "element_accessibility.h"

#include <QAccessibleWidget>
#include <mutex>

namespace halvenmark::UIElements {

namespace {

constexpr const char* role_property = "halvenmark_accessible_role";

// What the Press action runs, kept by the widget it belongs to.
class press_handler : public QObject {
public:
    press_handler(QWidget* owner, std::function<void()> press) : QObject(owner), press(std::move(press)) {}
    const std::function<void()> press;
};

// The interfaces this factory makes, told apart from those Qt made before a role was given.
class role_widget : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
};

class pressable_widget : public role_widget {
public:
    pressable_widget(QWidget* widget, QAccessible::Role role, const press_handler* handler)
        : role_widget(widget, role), handler_(handler) {}

    QStringList actionNames() const override {
        return QStringList(pressAction()) + role_widget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            handler_->press();
        else
            role_widget::doAction(action);
    }

private:
    const press_handler* handler_;
};

// Qt asks the factories installed last first, so this one comes before Qt's own.
QAccessibleInterface* role_factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    const QVariant role = object->property(role_property);
    if (!role.isValid()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const auto accessible_role = static_cast<QAccessible::Role>(role.toInt());
    for (const QObject* child : widget->children())
        if (const auto* handler = dynamic_cast<const press_handler*>(child))
            return new pressable_widget(widget, accessible_role, handler);
    return new role_widget(widget, accessible_role);
}

// Qt makes and keeps a widget's interface as soon as the widget's text or name is set, which
// may be before its role is given here; such an interface is dropped, so that the next query
// comes to the factory.
void forget_interface_made_before(QWidget* widget) {
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made != nullptr && dynamic_cast<role_widget*>(made) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace

void set_accessible_role(QWidget* widget, QAccessible::Role role) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(role_factory); });
    widget->setProperty(role_property, static_cast<int>(role));
    forget_interface_made_before(widget);
}

void set_accessible_press(QWidget* widget, QAccessible::Role role, std::function<void()> press) {
    new press_handler(widget, std::move(press));
    set_accessible_role(widget, role);
}

}  // namespace halvenmark::UIElements
