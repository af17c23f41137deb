#pragma once

#include <QApplication>
#include <QStringList>
#include <QWidget>

#include "element_line_graph.h"
#include "line_graph_canvas.h"

namespace halvenmark::UIElements::testing {

// A graph laid out in a shown window, its frame timer stopped so that tests run the frame
// step themselves.
struct shown_graph {
    QWidget host;
    line_graph graph{&host};

    explicit shown_graph(QSize size = {800, 500}) {
        graph.ani->stop();
        host.resize(size);
        graph.resize(size);
        host.show();
        settle();
    }
    // A frame step, then the chart's layout as the next paint would see it.
    void frame() {
        graph.update_plot();
        settle();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
};

using axis_side = chart_axis::side;

// The tick labels the operator reads beside one side of the plot area, from the lowest value
// up; none for a hidden right axis.
inline QStringList tick_labels(const line_graph& graph, axis_side side) {
    const line_graph_chart& chart = graph.chart();
    if (side == axis_side::right && !chart.right_axis_shown()) return {};
    const chart_axis& axis = side == axis_side::bottom ? chart.x_axis()
                             : side == axis_side::left ? chart.left_axis()
                                                       : chart.right_axis();
    QStringList labels;
    for (std::size_t i = 0; i < axis.labels().size(); ++i)
        if (axis.label_shown()[i]) labels << axis.labels()[i];
    return labels;
}

}  // namespace halvenmark::UIElements::testing
