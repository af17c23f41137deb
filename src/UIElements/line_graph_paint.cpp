// How the chart looks: white ground, light grey grid and axes with dark grey labels, the
// captions in bold, the lines without smoothing (their pixels stay sharp at any density), the
// legend in a rounded box and the overlays above everything. Only this file paints.
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "line_graph_chart.h"
#include "line_graph_pixels.h"

namespace halvenmark::UIElements {

namespace {

// Made once: a pen or a text made anew at each paint would cost an allocation.
const QPen text_pen(QColor(0x40, 0x40, 0x44));
const QPen statistics_pen(Qt::black);
const QBrush white_brush(Qt::white);
const QBrush overlay_brush(QColor(255, 255, 255, 230));
const QPen axis_pen(QColor(0xd6, 0xd6, 0xd6), 1);
const QPen grid_pen(QColor(0xe2, 0xe2, 0xe2), 1);
const QPen overlay_pen(QColor("#AAAAAA"), 1);
const QPen legend_square_pen(Qt::black, 1);
const QPen marker_pen(Qt::red, 1);
constexpr double text_margin = 1;
constexpr int line_width = 2;
const QColor accent_green("#559656");
const QPen primary_pen(accent_green, line_width);
const QPen secondary_pen(Qt::blue, line_width);
const QBrush primary_brush(accent_green);
const QBrush secondary_brush(Qt::blue);

// Legend: a box at the plot's corner with a row per line; a square of the line's colour, then
// its name.
constexpr double legend_inset = 8;
constexpr double legend_corner_diameter = 5;
constexpr double legend_first_row = 12;
constexpr double legend_row_pitch = 22;
constexpr double legend_text_left = 23;
constexpr double legend_square_left = 11.5;
constexpr double legend_square_down = 5;
constexpr double legend_square_size = 7;

// A text whose box has its top left corner at `corner`: a pixel of margin, then the line.
void draw_text_at(QPainter& painter, QPointF corner, const QStaticText& text) {
    painter.drawStaticText(corner + QPointF(text_margin, text_margin), text);
}

// A caption laid out turned to read upwards, centred in its upright box.
void draw_upward(QPainter& painter, const QRectF& box, const QStaticText& text, const QTransform& upward) {
    const QTransform before = painter.transform();
    painter.translate(box.center());
    painter.setTransform(upward, true);
    draw_text_at(painter, QPointF(-box.height() / 2, -box.width() / 2), text);
    painter.setTransform(before);
}

// The clip of a line: the plot area, widened by less than a pixel where the plot's edges fall
// between pixels, so that lines along an edge still show and none reaches past it.
QRectF line_clip(const QRectF& plot) {
    QRectF clip(QPointF(0, 0), plot.size());
    const double left = plot.left() - std::trunc(plot.left());
    const double top = plot.top() - std::trunc(plot.top());
    const double right = (clip.width() + 0.5) - std::trunc(clip.width() + 0.5);
    const double bottom = (clip.height() + 0.5) - std::trunc(clip.height() + 0.5);
    return clip.adjusted(-left, -top, std::max(right, 0.5), std::max(bottom, 0.5));
}

}  // namespace

void line_graph_chart::paint(QPainter& painter, const QRect& exposed) const {
    painter.save();
    // Text smoothed, lines not: as the chart has always looked.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRect(QPoint(0, 0), size_), Qt::white);
    paint_grid(painter);
    paint_axes(painter, exposed);
    paint_captions(painter);
    paint_lines(painter);
    if (legend_shown_) paint_legend(painter);
    paint_statistics(painter);
    painter.restore();
}

// Vertical lines at the bottom axis's ticks and horizontal ones at the left axis's: the right
// axis puts its ticks on its own round values, and one set of lines keeps the plot readable.
void line_graph_chart::paint_grid(QPainter& painter) const {
    painter.setPen(grid_pen);
    for (double x : x_.tick_pixels()) painter.drawLine(QLineF(x, plot_.top(), x, plot_.bottom()));
    for (double y : y_.tick_pixels()) painter.drawLine(QLineF(plot_.left(), y, plot_.right(), y));
}

void line_graph_chart::paint_axes(QPainter& painter, const QRect& exposed) const {
    const double left = std::floor(plot_.left()), right = std::floor(plot_.right());
    painter.setPen(axis_pen);
    painter.drawLine(QLineF(plot_.left(), plot_.top(), plot_.left(), plot_.bottom()));
    painter.drawLine(QLineF(plot_.left(), plot_.bottom(), plot_.right(), plot_.bottom()));
    for (double x : x_.tick_pixels())
        painter.drawLine(QLineF(x, plot_.bottom(), x, plot_.bottom() + label_padding));
    for (double y : y_.tick_pixels()) painter.drawLine(QLineF(left - label_padding, y, left, y));
    if (right_shown_) {
        painter.drawLine(QLineF(plot_.right(), plot_.top(), plot_.right(), plot_.bottom()));
        for (double y : y2_.tick_pixels()) painter.drawLine(QLineF(right, y, right + label_padding, y));
    }

    painter.setFont(label_font_);
    painter.setPen(text_pen);
    for (const chart_axis* axis : {&x_, &y_, &y2_}) {
        if (axis == &y2_ && !right_shown_) continue;
        for (std::size_t i = 0; i < axis->labels().size(); ++i) {
            const QRectF& box = axis->label_boxes()[i];
            if (axis->label_shown()[i] && box.intersects(exposed))
                painter.drawStaticText(box.topLeft() + QPointF(text_margin, text_margin),
                                       axis->laid_out_labels()[i]);
        }
    }
}

void line_graph_chart::paint_captions(QPainter& painter) const {
    painter.setFont(caption_font_);
    painter.setPen(text_pen);
    if (!x_shown_.text.isEmpty())
        draw_text_at(painter, x_caption_box(size_, plot_, x_shown_.size).topLeft(), x_shown_.laid_out);
    if (!y_shown_.text.isEmpty())
        draw_upward(painter, left_caption_box(plot_, drawn_settings_.texts, y_shown_.size), y_shown_.laid_out,
                    upward_turn());
    if (right_shown_)
        draw_upward(painter, right_caption_box(size_, plot_, right_shown_caption_.size),
                    right_shown_caption_.laid_out, upward_turn());
}

// Each segment of a line is stroked on its own, square ends overlapping at the joints: as the
// chart's lines have always looked. In pixels the wide lines are written straight into the
// image, which costs a quarter of what the painter's strokes do; where that cannot be, each
// segment is stroked by the painter. A drawing for other programs (SVG) gets one polyline a
// line instead.
void line_graph_chart::paint_lines(QPainter& painter) const {
    painter.save();
    painter.translate(plot_.topLeft());
    const QRectF clip = line_clip(plot_);
    painter.setClipRect(clip);
    const bool in_pixels = painter.paintEngine()->type() == QPaintEngine::Raster;
    const auto draw = [&](const drawn_line& line, const QPen& pen) {
        if (line.pixels.size() < 2) return;
        if (in_pixels && pen.width() == line_width &&
            draw_wide_line(painter, line.pixels, pen.color().rgb(), clip))
            return;
        painter.setPen(pen);
        if (!in_pixels) {
            painter.drawPolyline(line.pixels.data(), static_cast<int>(line.pixels.size()));
            return;
        }
        for (std::size_t i = 1; i < line.pixels.size(); ++i)
            painter.drawLine(line.pixels[i - 1], line.pixels[i]);
    };
    draw(line_, primary_pen);
    if (right_shown_) draw(line2_, secondary_pen);
    draw(marker_, marker_pen);
    painter.restore();
}

void line_graph_chart::paint_legend(QPainter& painter) const {
    const QRectF box(plot_.topLeft() + QPointF(legend_inset, legend_inset), legend_size_);
    painter.setPen(axis_pen);
    painter.setBrush(white_brush);
    // Corners as a share of the box's whole pixels, as legends have always had them.
    painter.drawRoundedRect(box, 100 * legend_corner_diameter / int(box.width()),
                            100 * legend_corner_diameter / int(box.height()), Qt::RelativeSize);
    const QBrush* colours[] = {&primary_brush, &secondary_brush};
    painter.setFont(label_font_);
    for (int row = 0; row < 2; ++row) {
        const double top = box.top() + legend_first_row + row * legend_row_pitch;
        painter.setPen(legend_square_pen);
        painter.setBrush(*colours[row]);
        painter.drawRect(QRectF(box.left() + legend_square_left, top + legend_square_down, legend_square_size,
                                legend_square_size));
        painter.setPen(text_pen);
        draw_text_at(painter, QPointF(box.left() + legend_text_left, top), legend_names_[row]);
    }
    painter.setBrush(Qt::NoBrush);
}

void line_graph_chart::paint_statistics(QPainter& painter) const {
    if (!statistics_.layout) return;
    painter.setPen(overlay_pen);
    painter.setBrush(overlay_brush);
    painter.drawRect(statistics_box());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(statistics_pen);
    statistics_.layout->draw(&painter, statistics_.at);
}

}  // namespace halvenmark::UIElements
