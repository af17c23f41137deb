#pragma once

#include <QApplication>
#include <QGraphicsTextItem>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "element_line_graph.h"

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

enum class axis_side { bottom, left, right };

// The tick labels the operator reads beside one side of the plot area, in drawing order.
inline QStringList tick_labels(const line_graph& graph, axis_side side) {
    static const QRegularExpression number("^-?[0-9]+(\\.[0-9]+)?$");
    const QRectF area = graph.figure->plotArea();
    std::vector<std::pair<double, QString>> found;
    for (QGraphicsItem* item : graph.figure->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible()) continue;
        const QString shown = text->toPlainText();
        if (!number.match(shown).hasMatch()) continue;
        const QPointF at = text->sceneBoundingRect().center();
        const bool on_side = side == axis_side::bottom ? at.y() > area.bottom()
                             : side == axis_side::left ? at.x() < area.left() && at.y() <= area.bottom()
                                                       : at.x() > area.right() && at.y() <= area.bottom();
        if (on_side) found.emplace_back(side == axis_side::bottom ? at.x() : -at.y(), shown);
    }
    std::ranges::sort(found);
    QStringList labels;
    for (const auto& [position, shown] : found) labels << shown;
    return labels;
}

}  // namespace halvenmark::UIElements::testing
