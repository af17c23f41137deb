#pragma once

#include <QFont>
#include <QRegion>
#include <QSize>
#include <QStaticText>
#include <QString>
#include <QTextLayout>
#include <QTransform>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "line_graph_axis.h"
#include "line_graph_columns.h"

class QPainter;

namespace halvenmark::UIElements {

// A series in line order: points, x and y paired by position, or, for more readings than are
// worth holding, summaries of buckets of them.
struct chart_series {
    std::span<const double> x, y;
    std::span<const value_bucket> buckets;  // drawn instead of x and y when there are any
};

// A text of several lines, drawn as laid out, in the chart's pixels.
struct chart_note {
    QString text;
    QPointF at;  // top left corner
    QSizeF size;
    std::unique_ptr<QTextLayout> layout;
};

// The window's chart as a picture: a bottom axis shared by two lines, the primary line on the
// left axis and the secondary one on the right axis, a red vertical marker, axis captions, a
// legend and the statistics overlay. Laid out for a size and painted by QPainter on any paint
// device (a widget, an image, an SVG generator), so it draws without a window.
//
// Its owner says what to show and calls prepare(), which reuses its buffers, measures and lays
// out only when a label or caption changed, reduces each line to at most two points a pixel
// column and tells which part of the picture changed; paint() then only draws.
class line_graph_chart {
public:
    enum class line_id { primary, secondary, marker };

    line_graph_chart();

    // What the next prepare() shows. The left axis's labels show `left_decimals` decimals at
    // most; the bottom and the right axis's labels are whole.
    void set_captions(const std::string& x, const std::string& left);
    void set_ranges(const axis_range& x, const axis_range& left, const axis_range& right, int left_decimals);
    // The bottom axis as times of day (seconds since the epoch, labelled in local time) rather
    // than numbers.
    void use_time_axis(bool on) { time_axis_ = on; }
    bool time_axis() const { return time_axis_; }
    // The right axis with its caption and the secondary line.
    void show_right_axis(bool shown) { right_shown_ = shown; }
    void set_marker_x(double x) { marker_x_ = x; }
    // The red marker, drawn unless hidden.
    void show_marker(bool shown) { marker_shown_ = shown; }
    // The legend's two entries, "Range" and "Brightness", in the plot's upper left corner.
    void show_legend(bool shown) { legend_shown_ = shown; }
    // The statistics in the plot's upper right corner, in a fixed-width font; empty hides them.
    void show_statistics(const std::string& text);

    // Lays the picture out at `size` with these lines (the secondary line is drawn only with the
    // right axis). Returns the part of the picture that differs from the previous one.
    QRegion prepare(QSize size, chart_series primary, chart_series secondary);
    // Draws the prepared picture; what lies wholly outside `exposed` may be left out.
    void paint(QPainter& painter, const QRect& exposed) const;
    void paint(QPainter& painter) const { paint(painter, QRect(QPoint(0, 0), size_)); }

    // The picture as prepared.
    QSize size() const { return size_; }
    QRectF plot_area() const { return plot_; }
    const chart_axis& x_axis() const { return x_; }
    const chart_axis& left_axis() const { return y_; }
    const chart_axis& right_axis() const { return y2_; }
    bool right_axis_shown() const { return right_shown_; }
    bool legend_shown() const { return legend_shown_; }
    QStringList legend_entries() const;
    QString caption(chart_axis::side axis) const;
    // A caption as drawn: cut with "..." where the plot beside it is shorter.
    QString drawn_caption(chart_axis::side axis) const;
    const QFont& caption_font() const { return caption_font_; }
    // A line's points in the axes' values, as drawn: at most two a pixel column.
    const std::vector<chart_point>& drawn_points(line_id line) const;
    // How many points (or buckets) the line was given.
    std::size_t given_points(line_id line) const;
    QRectF statistics_box() const;

private:
    struct drawn_line {
        std::vector<chart_point> points, previous;
        std::vector<QPointF> pixels;  // relative to the plot's top left corner
        std::size_t given = 0;
    };
    // What decides the layout and the picture around the plot; a change repaints everything.
    struct frame_settings {
        QSize size;
        chart_text_sizes texts;
        QString x_caption, y_caption;
        bool right_shown = false;
        bool operator==(const frame_settings&) const = default;
    };
    // What lies over the plot.
    struct plot_overlays {
        bool legend_shown = false;
        QString statistics;
        bool operator==(const plot_overlays&) const = default;
    };

    // How the side captions are turned to read upwards, as laid out and as drawn.
    static QTransform upward_turn() { return QTransform().rotate(-90); }

    chart_text_sizes measure_texts() const;
    void fit_captions();
    void place_statistics();
    void draw_line(drawn_line& line, chart_series series, const chart_axis& y);
    void draw_marker();

    void paint_grid(QPainter& painter) const;
    void paint_axes(QPainter& painter, const QRect& exposed) const;
    void paint_captions(QPainter& painter) const;
    void paint_lines(QPainter& painter) const;
    void paint_legend(QPainter& painter) const;
    void paint_statistics(QPainter& painter) const;

    QFont label_font_, caption_font_, statistics_font_;
    QFontMetricsF label_metrics_, caption_metrics_;
    std::string x_caption_text_, y_caption_text_;  // as given, to notice a change without converting
    QString x_caption_, y_caption_;
    const QString right_caption_ = "Brightness";
    double least_label_width_ = 0;
    QSizeF legend_size_;
    QSizeF x_caption_size_, y_caption_size_, right_caption_size_;
    // The captions as drawn: cut to the plot's length where they are longer, laid out once
    // each time the layout changes (the side ones turned to read upwards).
    struct fitted_caption {
        QString text;
        QSizeF size;
        QStaticText laid_out;
    };
    fitted_caption x_shown_, y_shown_, right_shown_caption_;
    // The legend's names, laid out once.
    QStaticText legend_names_[2];
    chart_axis x_{chart_axis::side::bottom}, y_{chart_axis::side::left}, y2_{chart_axis::side::right};
    bool right_shown_ = false;
    bool time_axis_ = false;
    bool marker_shown_ = true;
    double marker_x_ = 0;
    bool legend_shown_ = false;
    chart_note statistics_;

    QSize size_;
    QRectF plot_;
    drawn_line line_, line2_, marker_;
    frame_settings drawn_settings_;
    plot_overlays drawn_overlays_;
    axis_range drawn_x_, drawn_y_, drawn_y2_;
    bool drawn_once_ = false;
};

}  // namespace halvenmark::UIElements
