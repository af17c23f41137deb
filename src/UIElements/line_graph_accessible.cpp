/*
 * Makes a line graph's canvas answer assistive technology as a chart whose actions are the graph's
 * context-menu items. use_chart_accessibility installs the factory once per process and tags the
 * canvas with a pointer to its graph. When Qt asks the factory for an interface, it wraps only
 * widgets that carry that tag. The action list is rebuilt from the menu on every query, so hidden
 * or disabled items drop out at once.
 */
#include "line_graph_accessible.h"

#include <QAccessibleWidget>
#include <mutex>

#include "element_line_graph.h"

namespace halvenmark::UIElements {

namespace {

constexpr const char* graph_property = "halvenmark_line_graph";

class chart_accessible : public QAccessibleWidget {
public:
    chart_accessible(QWidget* canvas, line_graph& graph)
        : QAccessibleWidget(canvas, QAccessible::Chart), graph_(graph) {}

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        names << showMenuAction();
        for (const QAction* action : menu_actions()) names << action->text();
        return names;
    }

    void doAction(const QString& name) override {
        if (name == showMenuAction()) {
            graph_.open_context_menu();
            return;
        }
        for (QAction* action : menu_actions()) {
            // Items are matched by their shown text, so when two items share a text only the first
            // can be run.
            if (action->text() != name) continue;
            // Answered at once and run from the event loop, as Qt's own buttons do: an action
            // that opens a dialog would otherwise hold the assistive tool until it closes.
            QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        for (const QAction* action : menu_actions())
            if (action->text() == name && !action->shortcut().isEmpty())
                return {action->shortcut().toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    QList<QAction*> menu_actions() const {
        QList<QAction*> usable;
        for (QAction* action : graph_.context_menu->actions())
            if (!action->isSeparator() && action->isVisible() && action->isEnabled()) usable << action;
        return usable;
    }

    line_graph& graph_;
};

QAccessibleInterface* chart_factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    // A widget without the property yields a null pointer and gets no chart interface from this
    // factory; the graph must stay alive as long as its canvas can be queried.
    auto* graph = static_cast<line_graph*>(object->property(graph_property).value<void*>());
    if (!graph) return nullptr;
    return new chart_accessible(static_cast<QWidget*>(object), *graph);
}

}  // namespace

void use_chart_accessibility(QWidget* canvas, line_graph& graph) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(chart_factory); });
    canvas->setProperty(graph_property, QVariant::fromValue(static_cast<void*>(&graph)));
}

}  // namespace halvenmark::UIElements
