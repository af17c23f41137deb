#include "line_graph_layout.h"

#include <algorithm>
#include <cmath>

namespace halvenmark::UIElements {

namespace {

constexpr double chart_margin = 20;
constexpr double caption_padding = 2;  // on either side of a caption
// Slack beside the labels, so a label never touches the chart's edge or its caption.
constexpr double y_labels_slack = 2;
constexpr double x_labels_slack = 1;

double caption_room(double caption_height) {
    return caption_height > 0 ? caption_height + 2 * caption_padding : 0;
}

// The room a y axis takes beside the plot: labels, padding and caption.
double y_axis_room(double labels_width, double caption_height) {
    return labels_width + label_padding + y_labels_slack + caption_room(caption_height);
}

// Labels are placed in whole pixels, as text is drawn.
QPointF whole(double x, double y) { return {std::round(x), std::round(y)}; }

}  // namespace

QRectF plot_area_for(QSizeF size, const chart_text_sizes& t) {
    // The x axis's first and last labels are centred on the plot's ends and may reach past them.
    const double x_overhang = std::max(t.x_end_labels_width, t.least_label_width) / 2;
    const double left = std::max(y_axis_room(t.left_labels_width, t.left_caption_height), x_overhang);
    const double right = std::max(
        t.right_labels_width > 0 ? y_axis_room(t.right_labels_width, t.right_caption_height) : 0, x_overhang);
    // The same for the y axes' top labels, centred on the plot's top edge.
    const double top = t.label_height / 2;
    const double bottom =
        std::max(t.label_height + label_padding + x_labels_slack + caption_room(t.x_caption_height),
                 t.label_height / 2);
    return QRectF(QPointF(chart_margin + left, chart_margin + top),
                  QPointF(size.width() - chart_margin - right, size.height() - chart_margin - bottom));
}

QPointF left_label_at(const QRectF& plot, double tick_y, QSizeF label) {
    return whole(std::floor(plot.left()) - label_padding - label.width(), tick_y - label.height() / 2);
}

QPointF right_label_at(const QRectF& plot, double tick_y, QSizeF label) {
    return whole(std::floor(plot.right()) + label_padding, tick_y - label.height() / 2);
}

QPointF bottom_label_at(const QRectF& plot, double tick_x, QSizeF label) {
    return whole(tick_x - label.width() / 2, plot.bottom() + label_padding);
}

QRectF x_caption_box(QSizeF chart, const QRectF& plot, QSizeF caption) {
    return QRectF(QPointF(plot.center().x() - caption.width() / 2,
                          chart.height() - chart_margin - caption_padding - caption.height()),
                  caption);
}

// `caption` is the size of the caption's text as it reads; the box stands upright.
QRectF left_caption_box(const QRectF& plot, const chart_text_sizes& t, QSizeF caption) {
    const double axis_left = plot.left() - y_axis_room(t.left_labels_width, t.left_caption_height);
    return QRectF(axis_left + caption_padding, plot.center().y() - caption.width() / 2, caption.height(),
                  caption.width());
}

QRectF right_caption_box(QSizeF chart, const QRectF& plot, QSizeF caption) {
    // One pixel further in than the left caption is from its edge, as the axes have always had it.
    const double axis_right = chart.width() - chart_margin - 1;
    return QRectF(axis_right - caption_padding - caption.height(), plot.center().y() - caption.width() / 2,
                  caption.height(), caption.width());
}

}  // namespace halvenmark::UIElements
