#include "element_tab_order.h"

#include <QGridLayout>
#include <algorithm>
#include <tuple>
#include <vector>

namespace halvenmark::UIElements {

namespace {

bool takes_tab(const QWidget* widget) { return widget->focusPolicy() & Qt::TabFocus; }

void collect(QWidget* master, std::vector<QWidget*>& order);

// The grid's widgets by column, then row; cells shared by controls that are never shown
// together keep the order of creation.
void collect_grid(const QGridLayout* grid, std::vector<QWidget*>& order) {
    struct cell {
        int column, row, index;
        QWidget* widget;
    };
    std::vector<cell> cells;
    for (int index = 0; index < grid->count(); ++index) {
        QWidget* widget = grid->itemAt(index)->widget();
        if (!widget) continue;
        int row, column, rowspan, columnspan;
        grid->getItemPosition(index, &row, &column, &rowspan, &columnspan);
        cells.push_back({column, row, index, widget});
    }
    std::ranges::sort(cells, {}, [](const cell& c) { return std::tie(c.column, c.row, c.index); });
    for (const cell& c : cells) collect(c.widget, order);
}

void collect(QWidget* master, std::vector<QWidget*>& order) {
    if (auto* grid = qobject_cast<QGridLayout*>(master->layout())) {
        collect_grid(grid, order);
    } else if (takes_tab(master)) {
        order.push_back(master);
    } else {
        // A wrapper: the control inside it. A compound control orders its own parts.
        for (QObject* child : master->children())
            if (auto* control = qobject_cast<QWidget*>(child); control && takes_tab(control))
                order.push_back(control);
    }
}

}  // namespace

void set_reading_tab_order(QWidget* master) {
    std::vector<QWidget*> order;
    collect(master, order);
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace halvenmark::UIElements
