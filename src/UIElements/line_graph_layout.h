#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the chart's parts go, from the sizes of its texts' boxes given as numbers: the plot
// area inside a margin, with room beside it for each shown axis's labels and caption, and the
// places of the labels and captions around it. Kept apart from measuring and drawing, so the
// rules are checked with plain numbers; a layout is worked out again only when one of these
// sizes changes.
namespace halvenmark::UIElements {

struct chart_text_sizes {
    double label_height = 0;        // the box of every tick label
    double least_label_width = 0;   // an x axis keeps room for at least this label past its ends
    double left_labels_width = 0;   // the widest box of the left axis's labels
    double right_labels_width = 0;  // the same of the right axis; no right axis when 0
    double x_end_labels_width = 0;  // the wider box of the x axis's first and last label
    // A caption's box, across the axis's direction; 0 for an axis without one.
    double x_caption_height = 0;
    double left_caption_height = 0;
    double right_caption_height = 0;
    bool operator==(const chart_text_sizes&) const = default;
};

// The plot area of a chart of `size` pixels.
QRectF plot_area_for(QSizeF size, const chart_text_sizes& texts);

// The gap between an axis and its labels; ticks reach out as far.
inline constexpr double label_padding = 4;

// The top left corner of a tick label's box, in whole pixels: beside the plot's left or right
// edge at height tick_y, or below its bottom edge at tick_x.
QPointF left_label_at(const QRectF& plot, double tick_y, QSizeF label);
QPointF right_label_at(const QRectF& plot, double tick_y, QSizeF label);
QPointF bottom_label_at(const QRectF& plot, double tick_x, QSizeF label);

// The boxes of the captions as they read: the x caption centred below the labels, the left and
// right captions turned to read upwards, centred beside the plot, at the chart's edges.
QRectF x_caption_box(QSizeF chart, const QRectF& plot, QSizeF caption);
QRectF left_caption_box(const QRectF& plot, const chart_text_sizes& texts, QSizeF caption);
QRectF right_caption_box(QSizeF chart, const QRectF& plot, QSizeF caption);

}  // namespace halvenmark::UIElements
