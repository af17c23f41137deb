/*
 * Builds the chart's picture data between paints. The setters store captions, ranges, flags and
 * statistics text, and prepare() turns them into pixels: it compares the frame settings with those
 * last drawn, lays out the plot area and captions again only when they differ, places each axis
 * whose range moved, reduces both lines and the marker to the plot's pixel columns, and returns
 * the region that changed. The drawn_ members hold what the previous prepare() used, so a change
 * made through a setter shows only at the next prepare().
 */
#include "line_graph_chart.h"

#include <QFontMetrics>
#include <cmath>

#include "line_graph_time_ticks.h"

namespace halvenmark::UIElements {

namespace {

// Point size of the axis captions, which are also bold.
constexpr int caption_points = 13;
// Tick intervals across each axis at most; the x axis has the room for more labels.
constexpr int x_tick_intervals = 10;
// Fewer intervals than on the x axis, because the vertical room is smaller.
constexpr int y_tick_intervals = 8;
// Times of day take twice the room of counts.
constexpr int time_tick_intervals = 8;
// Counts, distances in millimetres and brightness are whole.
constexpr int whole_decimals = 0;
// overlay_inset is the gap from the plot's edge to an overlay's box; overlay_padding is the room
// between that box and its text.
constexpr double overlay_inset = 8;
// The legend's box: room for its longer name and the squares beside the names.
constexpr int legend_extra_width = 50;
constexpr int legend_extra_height = 24;
constexpr double overlay_padding = 6;

// Derived from the label font, so captions follow the label family at 13 points, bold.
QFont caption_font_from(QFont font) {
    font.setPointSize(caption_points);
    font.setBold(true);
    return font;
}

// The Monospace hint lets Qt substitute another fixed-width font when Courier New is missing, so
// the statistics columns stay aligned.
QFont statistics_font_made() {
    QFont fixed_width("Courier New", 9);
    fixed_width.setStyleHint(QFont::Monospace);
    return fixed_width;
}

// Lays a text out line by line, each line below the one before, as it will be drawn.
void lay_out(chart_note& note, const QFont& font) {
    // QTextLayout breaks lines at QChar::LineSeparator, so each newline in the note becomes one.
    QString text = note.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    note.layout = std::make_unique<QTextLayout>(text, font);
    note.layout->beginLayout();
    // Lines are created until the text runs out; none is given a width.
    while (note.layout->createLine().isValid()) {
    }
    note.layout->endLayout();
    double width = 0, height = 0;
    for (int i = 0; i < note.layout->lineCount(); ++i) {
        QTextLine line = note.layout->lineAt(i);
        width = std::max(width, line.naturalTextWidth());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    note.size = QSizeF(width, height);
}

const QString& of_side(chart_axis::side axis, const QString& bottom, const QString& left,
                       const QString& right) {
    return axis == chart_axis::side::bottom ? bottom : axis == chart_axis::side::left ? left : right;
}

// toAlignedRect rounds outward, and one more pixel on each side covers antialiased edges.
QRect whole_pixels_around(const QRectF& area) { return area.toAlignedRect().adjusted(-1, -1, 1, 1); }

// Prepared with the same transform that will draw it, so the side captions are laid out already
// turned.
QStaticText laid_out_text(const QString& text, const QTransform& turn, const QFont& font) {
    QStaticText laid_out(text);
    laid_out.setTextFormat(Qt::PlainText);
    laid_out.prepare(turn, font);
    return laid_out;
}

// Sized for the longer name, "Brightness", plus fixed room for the squares, and two lines high.
QSizeF legend_size_for(const QFont& font) {
    const QFontMetrics metrics(font);
    return QSizeF(metrics.horizontalAdvance("Brightness") + legend_extra_width,
                  2 * metrics.lineSpacing() + legend_extra_height);
}

}  // namespace

// Depends on declaration order: label_font_ and right_caption_ are declared before the members
// built from them.
line_graph_chart::line_graph_chart()
    : caption_font_(caption_font_from(label_font_)),
      statistics_font_(statistics_font_made()),
      label_metrics_(label_font_),
      caption_metrics_(caption_font_),
      least_label_width_(text_box(label_metrics_, "...").width()),
      legend_size_(legend_size_for(label_font_)),
      right_caption_size_(text_box(caption_metrics_, right_caption_)),
      legend_names_{laid_out_text("Range", QTransform(), label_font_),
                    laid_out_text("Brightness", QTransform(), label_font_)} {}

void line_graph_chart::set_captions(const std::string& x, const std::string& left) {
    // Compares the std::string as given, so an unchanged caption is neither converted nor measured
    // again; an empty caption gets an empty size and takes no room.
    const auto set = [this](const std::string& given, std::string& text, QString& caption, QSizeF& size) {
        if (given == text) return;
        text = given;
        caption = QString::fromStdString(given);
        size = caption.isEmpty() ? QSizeF() : text_box(caption_metrics_, caption);
    };
    set(x, x_caption_text_, x_caption_, x_caption_size_);
    set(left, y_caption_text_, y_caption_, y_caption_size_);
}

void line_graph_chart::set_ranges(const axis_range& x, const axis_range& left, const axis_range& right,
                                  int left_decimals) {
    // The bottom axis gets time-of-day ticks or whole-number ticks, depending on use_time_axis.
    x_.set(
        x,
        time_axis_ ? time_ticks_for(x, time_tick_intervals) : ticks_for(x, x_tick_intervals, whole_decimals),
        label_font_, label_metrics_);
    y_.set(left, ticks_for(left, y_tick_intervals, left_decimals), label_font_, label_metrics_);
    y2_.set(right, ticks_for(right, y_tick_intervals, whole_decimals), label_font_, label_metrics_);
}

void line_graph_chart::show_statistics(const std::string& text) {
    const QString shown = QString::fromStdString(text);
    // Unchanged text keeps its existing layout; empty text drops the layout.
    if (shown == statistics_.text) return;
    statistics_.text = shown;
    if (shown.isEmpty())
        statistics_.layout.reset();
    else
        lay_out(statistics_, statistics_font_);
}

chart_text_sizes line_graph_chart::measure_texts() const {
    chart_text_sizes t;
    t.label_height = y_.label_height();
    t.least_label_width = least_label_width_;
    t.left_labels_width = y_.widest_label();
    // A hidden right axis reports zero widths and heights, so the layout reserves no room for it.
    t.right_labels_width = right_shown_ ? y2_.widest_label() : 0;
    t.x_end_labels_width = x_.end_labels_width();
    t.x_caption_height = x_caption_size_.height();
    t.left_caption_height = y_caption_size_.height();
    t.right_caption_height = right_shown_ ? right_caption_size_.height() : 0;
    return t;
}

QRegion line_graph_chart::prepare(QSize size, chart_series primary, chart_series secondary) {
    frame_settings settings{size, measure_texts(), x_caption_, y_caption_, right_shown_};
    plot_overlays overlays{legend_shown_, statistics_.text};
    // On the first call the layout is always built; after that, only when the size, a measured
    // text or a caption differs.
    const bool relaid = !drawn_once_ || !(settings == drawn_settings_);
    if (relaid) {
        size_ = size;
        plot_ = plot_area_for(size, settings.texts);
        fit_captions();
    }
    // An axis is placed again only after a new layout or when its range changed.
    const bool x_moved = relaid || x_.range() != drawn_x_;
    const bool y_moved = relaid || y_.range() != drawn_y_;
    const bool y2_moved = relaid || y2_.range() != drawn_y2_;
    if (x_moved) x_.place(plot_);
    if (y_moved) y_.place(plot_);
    if (y2_moved) y2_.place(plot_);
    // Placed on every call, because the statistics size can change without a new layout.
    place_statistics();
    draw_line(line_, primary, y_);
    // With the right axis hidden the secondary line gets an empty series, so it has no points.
    draw_line(line2_, right_shown_ ? secondary : chart_series{}, y2_);
    draw_marker();

    QRegion changed;
    if (relaid) {
        changed = QRect(QPoint(0, 0), size_);
    } else {
        // An axis's ticks and labels lie in a band along the plot's edge, between it and the
        // caption; a layout that stands keeps every label of the axis within that band.
        const QRect plot_pixels = whole_pixels_around(plot_);
        const chart_text_sizes& t = drawn_settings_.texts;
        // Each reach spans the label padding plus the labels' depth, rounded up, with 2 pixels
        // spare; the band starts a pixel inside the plot's edge.
        const int reach = static_cast<int>(std::ceil(label_padding + t.label_height)) + 2;
        if (x_moved) changed += QRect(0, plot_pixels.bottom() - 1, size_.width(), reach + 2);
        const int left_reach = static_cast<int>(std::ceil(label_padding + t.left_labels_width)) + 2;
        if (y_moved) changed += QRect(plot_pixels.left() - left_reach, 0, left_reach + 2, size_.height());
        const int right_reach = static_cast<int>(std::ceil(label_padding + t.right_labels_width)) + 2;
        if (right_shown_ && y2_moved)
            changed += QRect(plot_pixels.right() - 1, 0, right_reach + 2, size_.height());
        // draw_line moved each line's earlier points into previous, so these comparisons see the
        // points as they were last drawn.
        const bool lines_changed = line_.points != line_.previous || line2_.points != line2_.previous ||
                                   marker_.points != marker_.previous;
        // The plot itself is repainted when any axis band changed, any line changed or an overlay
        // changed.
        if (!changed.isEmpty() || lines_changed || !(overlays == drawn_overlays_)) changed += plot_pixels;
    }
    // Saved for the next call's comparisons.
    drawn_settings_ = std::move(settings);
    drawn_overlays_ = std::move(overlays);
    drawn_x_ = x_.range();
    drawn_y_ = y_.range();
    drawn_y2_ = y2_.range();
    drawn_once_ = true;
    return changed;
}

// A caption longer than the plot beside it is cut, so that it never reaches past the plot into
// the corners, or out of the chart.
void line_graph_chart::fit_captions() {
    // fitted_text cuts the caption to the given room and the cut text is measured again, so the
    // drawn size matches what is shown.
    const auto fit = [this](const QString& caption, double room, const QTransform& turn) {
        const QString text = fitted_text(caption_metrics_, caption, room);
        return fitted_caption{text, text_box(caption_metrics_, text),
                              laid_out_text(text, turn, caption_font_)};
    };
    const QTransform upward = upward_turn();
    // An empty caption becomes an empty fitted caption; the right caption is always fitted,
    // because its text is fixed.
    x_shown_ = x_caption_.isEmpty() ? fitted_caption{} : fit(x_caption_, plot_.width(), QTransform());
    y_shown_ = y_caption_.isEmpty() ? fitted_caption{} : fit(y_caption_, plot_.height(), upward);
    right_shown_caption_ = fit(right_caption_, plot_.height(), upward);
}

void line_graph_chart::place_statistics() {
    // at is the text's corner, so the box (text plus padding on each side) ends overlay_inset
    // inside the plot's right edge and starts overlay_inset below its top.
    const QSizeF box(statistics_.size.width() + 2 * overlay_padding,
                     statistics_.size.height() + 2 * overlay_padding);
    statistics_.at = QPointF(plot_.right() - box.width() - overlay_inset + overlay_padding,
                             plot_.top() + overlay_inset + overlay_padding);
}

QRectF line_graph_chart::statistics_box() const {
    // With no statistics text the box is empty.
    if (statistics_.text.isEmpty()) return {};
    return QRectF(statistics_.at - QPointF(overlay_padding, overlay_padding),
                  statistics_.size + QSizeF(2 * overlay_padding, 2 * overlay_padding));
}

// The line's points reduced to the plot's pixel columns, then in pixels from the plot's corner.
void line_graph_chart::draw_line(drawn_line& line, chart_series series, const chart_axis& y) {
    // Swapping keeps the last points for prepare()'s comparison and reuses the old buffer's
    // capacity.
    line.previous.swap(line.points);
    // One column per pixel, rounding the width up and never fewer than one: a plot 640.4 pixels
    // wide has 641 columns.
    const column_grid grid{x_.range(), std::max(1, static_cast<int>(std::ceil(plot_.width())))};
    if (series.buckets.empty()) {
        // Paired points are counted up to the shorter of x and y; with buckets, each bucket counts
        // once.
        line.given = std::min(series.x.size(), series.y.size());
        reduce_to_columns(series.x, series.y, grid, line.points);
    } else {
        line.given = series.buckets.size();
        reduce_to_columns(series.buckets, grid, line.points);
    }
    const axis_range& xr = x_.range();
    const axis_range& yr = y.range();
    // Pixels per unit on each axis: an x range of 0 to 100 across 500 pixels gives 5, so x = 20
    // lands at pixel 100.
    const double across = plot_.width() / (xr.upper - xr.lower);
    // y is flipped: the range's lower end maps to the plot's height (its bottom) and the upper end
    // to 0.
    const double up = plot_.height() / (yr.upper - yr.lower);
    line.pixels.resize(line.points.size());
    for (std::size_t i = 0; i < line.points.size(); ++i)
        line.pixels[i] = QPointF((line.points[i].x - xr.lower) * across,
                                 (line.points[i].y - yr.lower) * -up + plot_.height());
}

void line_graph_chart::draw_marker() {
    if (!marker_shown_) {
        // A hidden marker still goes through draw_line, with an empty series, so its old points
        // move to previous and the change is noticed.
        draw_line(marker_, {}, y_);
        marker_.given = 0;
        return;
    }
    // Two points at the same x spanning the whole left axis range give a vertical line from the
    // bottom of the plot to its top.
    const double at[] = {marker_x_, marker_x_};
    const double from_to[] = {y_.range().lower, y_.range().upper};
    draw_line(marker_, {at, from_to}, y_);
    marker_.given = 2;
}

QStringList line_graph_chart::legend_entries() const {
    return legend_shown_ ? QStringList{legend_names_[0].text(), legend_names_[1].text()} : QStringList{};
}

QString line_graph_chart::caption(chart_axis::side axis) const {
    return of_side(axis, x_caption_, y_caption_, right_caption_);
}

QString line_graph_chart::drawn_caption(chart_axis::side axis) const {
    return of_side(axis, x_shown_.text, y_shown_.text, right_shown_caption_.text);
}

const std::vector<chart_point>& line_graph_chart::drawn_points(line_id line) const {
    // Any id other than primary or secondary returns the marker's points.
    return line == line_id::primary     ? line_.points
           : line == line_id::secondary ? line2_.points
                                        : marker_.points;
}

std::size_t line_graph_chart::given_points(line_id line) const {
    return line == line_id::primary ? line_.given : line == line_id::secondary ? line2_.given : marker_.given;
}

}  // namespace halvenmark::UIElements
