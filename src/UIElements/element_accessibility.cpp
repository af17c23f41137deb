#include "element_accessibility.h"

#include <QAccessibleWidget>
#include <mutex>

namespace halvenmark::UIElements {

namespace {

constexpr const char* role_property = "halvenmark_accessible_role";

// Qt asks the factories installed last first, so this one comes before Qt's own.
QAccessibleInterface* role_factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    const QVariant role = object->property(role_property);
    if (!role.isValid()) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void set_accessible_role(QWidget* widget, QAccessible::Role role) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(role_factory); });
    widget->setProperty(role_property, static_cast<int>(role));
}

}  // namespace halvenmark::UIElements
