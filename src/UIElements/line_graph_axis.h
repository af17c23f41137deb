#pragma once

#include <QFontMetricsF>
#include <QRectF>
#include <QStaticText>
#include <QString>
#include <vector>

#include "line_graph_layout.h"
#include "line_graph_ticks.h"

namespace halvenmark::UIElements {

// One axis as the chart draws it: its range, its ticks with their labels and the labels'
// boxes. Labels are written and measured only when the tick values change, so a frame whose
// axis shows the same ticks allocates nothing and lays nothing out.
class chart_axis {
public:
    enum class side { bottom, left, right };

    explicit chart_axis(side where) : side_(where) {}

    // Sets the range and its ticks; true when the labels changed (other values, or decimals).
    bool set(const axis_range& range, const axis_ticks& ticks, const QFont& font,
             const QFontMetricsF& metrics);

    // Places the ticks and the labels along the plot area's edge. A label that would overlap
    // the one before it is left out, as a label that cannot be read is no use.
    void place(const QRectF& plot);

    // The pixel of a value along the axis, within the plot area given to place().
    double pixel_of(double value) const;

    const axis_range& range() const { return range_; }
    const axis_ticks& ticks() const { return ticks_; }
    const std::vector<double>& values() const { return values_; }
    const std::vector<QString>& labels() const { return labels_; }
    // The labels laid out for drawing, once each time they change.
    const std::vector<QStaticText>& laid_out_labels() const { return laid_out_; }
    // Along the axis, in the order of values().
    const std::vector<double>& tick_pixels() const { return tick_pixels_; }
    const std::vector<QRectF>& label_boxes() const { return boxes_; }
    const std::vector<bool>& label_shown() const { return shown_; }

    double widest_label() const;
    // The wider of the first and the last label, which reach past the ends of a bottom axis.
    double end_labels_width() const;
    double label_height() const { return label_height_; }

private:
    side side_;
    axis_range range_{0, 0};
    axis_ticks ticks_{0, -1};
    double start_ = 0;   // pixel of range_.lower
    double length_ = 1;  // pixels across the range
    std::vector<double> values_, next_values_;
    std::vector<QString> labels_;
    std::vector<QStaticText> laid_out_;
    std::vector<double> widths_;
    double label_height_ = 0;
    std::vector<double> tick_pixels_;
    std::vector<QRectF> boxes_;
    std::vector<bool> shown_;
};

// The box a label's text takes: its advance and line height, with a pixel of margin all round.
QSizeF text_box(const QFontMetricsF& metrics, const QString& text);

// A text whose box is at most `room` long: the whole text when it fits, else as many of its first
// characters as fit followed by "...", else "..." alone.
QString fitted_text(const QFontMetricsF& metrics, const QString& text, double room);

}  // namespace halvenmark::UIElements
