// How the chart looks: white ground, light grey grid and axes with dark grey labels, the
// captions in bold, the lines without smoothing (their pixels stay sharp at any density), the
// legend in a rounded box and the overlays above everything. Only this file paints.
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "line_graph_chart.h"

namespace halvenmark::UIElements {

namespace {

const QColor text_colour(0x40, 0x40, 0x44);
const QColor axis_colour(0xd6, 0xd6, 0xd6);
const QColor grid_colour(0xe2, 0xe2, 0xe2);
const QColor accent_green("#559656");
const QColor overlay_border("#AAAAAA");
const QColor overlay_ground(255, 255, 255, 230);
constexpr double text_margin = 1;

// Legend: a box at the plot's corner with a row per line; a square of the line's colour, then
// its name.
constexpr double legend_inset = 8;
constexpr double legend_extra_width = 50;
constexpr double legend_extra_height = 24;
constexpr double legend_corner_diameter = 5;
constexpr double legend_first_row = 12;
constexpr double legend_row_pitch = 22;
constexpr double legend_text_left = 23;
constexpr double legend_square_left = 11.5;
constexpr double legend_square_down = 5;
constexpr double legend_square_size = 7;

// A text whose box has its top left corner at `corner`: a pixel of margin, then the line.
void draw_text_at(QPainter& painter, QPointF corner, const QString& text) {
    painter.drawText(corner + QPointF(text_margin, text_margin + QFontMetricsF(painter.font()).ascent()),
                     text);
}

// A caption turned to read upwards, centred in its upright box.
void draw_upward(QPainter& painter, const QRectF& box, const QString& text) {
    painter.save();
    painter.translate(box.center());
    painter.rotate(-90);
    draw_text_at(painter, QPointF(-box.height() / 2, -box.width() / 2), text);
    painter.restore();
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
    painter.setPen(QPen(grid_colour, 1));
    for (double x : x_.tick_pixels()) painter.drawLine(QLineF(x, plot_.top(), x, plot_.bottom()));
    for (double y : y_.tick_pixels()) painter.drawLine(QLineF(plot_.left(), y, plot_.right(), y));
}

void line_graph_chart::paint_axes(QPainter& painter, const QRect& exposed) const {
    const double left = std::floor(plot_.left()), right = std::floor(plot_.right());
    painter.setPen(QPen(axis_colour, 1));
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
    painter.setPen(text_colour);
    for (const chart_axis* axis : {&x_, &y_, &y2_}) {
        if (axis == &y2_ && !right_shown_) continue;
        for (std::size_t i = 0; i < axis->labels().size(); ++i) {
            const QRectF& box = axis->label_boxes()[i];
            if (axis->label_shown()[i] && box.intersects(exposed))
                draw_text_at(painter, box.topLeft(), axis->labels()[i]);
        }
    }
}

void line_graph_chart::paint_captions(QPainter& painter) const {
    painter.setFont(caption_font_);
    painter.setPen(text_colour);
    if (!x_caption_.isEmpty())
        draw_text_at(painter, x_caption_box(size_, plot_, x_caption_size_).topLeft(), x_caption_);
    if (!y_caption_.isEmpty())
        draw_upward(painter, left_caption_box(plot_, drawn_settings_.texts, y_caption_size_), y_caption_);
    if (right_shown_)
        draw_upward(painter, right_caption_box(size_, plot_, right_caption_size_), right_caption_);
}

void line_graph_chart::paint_lines(QPainter& painter) const {
    painter.save();
    painter.translate(plot_.topLeft());
    painter.setClipRect(line_clip(plot_));
    // On the screen and in images each segment is stroked on its own, square ends overlapping
    // at the joints, as the chart's lines have always looked; a drawing for other programs
    // (SVG) gets one polyline a line, a point each.
    const bool in_pixels = painter.paintEngine()->type() == QPaintEngine::Raster;
    const auto draw = [&](const drawn_line& line, const QColor& colour, int width) {
        if (line.pixels.size() < 2) return;
        painter.setPen(QPen(colour, width));
        if (!in_pixels) {
            painter.drawPolyline(line.pixels.data(), static_cast<int>(line.pixels.size()));
            return;
        }
        for (std::size_t i = 1; i < line.pixels.size(); ++i)
            painter.drawLine(line.pixels[i - 1], line.pixels[i]);
    };
    draw(line_, accent_green, 2);
    if (right_shown_) draw(line2_, Qt::blue, 2);
    draw(marker_, Qt::red, 1);
    painter.restore();
}

void line_graph_chart::paint_legend(QPainter& painter) const {
    const QFontMetrics metrics(label_font_);
    const QRectF box(plot_.topLeft() + QPointF(legend_inset, legend_inset),
                     QSizeF(metrics.horizontalAdvance("Brightness") + legend_extra_width,
                            2 * metrics.lineSpacing() + legend_extra_height));
    painter.setPen(QPen(axis_colour, 1));
    painter.setBrush(Qt::white);
    // Corners as a share of the box's whole pixels, as legends have always had them.
    painter.drawRoundedRect(box, 100 * legend_corner_diameter / int(box.width()),
                            100 * legend_corner_diameter / int(box.height()), Qt::RelativeSize);
    const struct {
        const char* name;
        QColor colour;
    } rows[] = {{"Range", accent_green}, {"Brightness", Qt::blue}};
    painter.setFont(label_font_);
    for (int row = 0; row < 2; ++row) {
        const double top = box.top() + legend_first_row + row * legend_row_pitch;
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(rows[row].colour);
        painter.drawRect(QRectF(box.left() + legend_square_left, top + legend_square_down, legend_square_size,
                                legend_square_size));
        painter.setPen(text_colour);
        draw_text_at(painter, QPointF(box.left() + legend_text_left, top), rows[row].name);
    }
    painter.setBrush(Qt::NoBrush);
}

void line_graph_chart::paint_statistics(QPainter& painter) const {
    if (!statistics_.layout) return;
    painter.setPen(QPen(overlay_border, 1));
    painter.setBrush(overlay_ground);
    painter.drawRect(statistics_box());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    statistics_.layout->draw(&painter, statistics_.at);
}

}  // namespace halvenmark::UIElements
