#include "element_line_graph.h"

#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>

#include "line_graph_canvas.h"
#include "line_graph_ticks.h"

namespace halvenmark::UIElements {

namespace {

constexpr int frame_interval_ms = 300;
constexpr int caption_points = 13;
// Tick intervals across each axis at most; the x axis has the room for more labels.
constexpr int x_tick_intervals = 10;
constexpr int y_tick_intervals = 8;
const QColor accent_green("#559656");

QList<QPointF> points_of(const std::vector<double>& x, const std::vector<double>& y) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) points.append(QPointF(x[i], y[i]));
    return points;
}

QLineSeries* make_line(QChart* chart, const QColor& colour, int width, QValueAxis* x, QValueAxis* y) {
    auto* series = new QLineSeries(chart);
    series->setPen(QPen(colour, width));
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    return series;
}

}  // namespace

line_graph::line_graph(QWidget* master, const line_graph_options& o)
    : QFrame(master), figure(new QChart), row(o.row), column(o.column) {
    figure->setBackgroundBrush(Qt::white);
    figure->setPlotAreaBackgroundBrush(Qt::white);
    figure->setPlotAreaBackgroundVisible(true);
    figure->setAnimationOptions(QChart::NoAnimation);
    figure->layout()->setContentsMargins(0, 0, 0, 0);
    figure->setBackgroundRoundness(0);

    x_axis = new QValueAxis(figure);
    y_axis = new QValueAxis(figure);
    y_axis2 = new QValueAxis(figure);
    figure->addAxis(x_axis, Qt::AlignBottom);
    figure->addAxis(y_axis, Qt::AlignLeft);
    figure->addAxis(y_axis2, Qt::AlignRight);
    for (QValueAxis* axis : {x_axis, y_axis, y_axis2}) {
        QFont caption = axis->titleFont();
        caption.setPointSize(caption_points);
        axis->setTitleFont(caption);
        // Ticks at the multiples of a round interval, so they land on whole readings.
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
    }
    y_axis2->setTitleText("Brightness");
    // The two y axes put their ticks on their own round values; one set of horizontal grid
    // lines, the left axis's, keeps the plot readable.
    y_axis2->setGridLineVisible(false);

    line = make_line(figure, accent_green, 2, x_axis, y_axis);
    line2 = make_line(figure, Qt::blue, 2, x_axis, y_axis2);
    vertical_bar = make_line(figure, Qt::red, 1, x_axis, y_axis);
    figure->legend()->detachFromChart();
    figure->legend()->setBackgroundVisible(true);
    figure->legend()->setBrush(Qt::white);

    canvas = new line_graph_canvas(figure, *this, QSize(int(o.width * 100), int(o.height * 100)));
    canvas->setMinimumSize(200, 150);
    canvas->setFrameShape(QFrame::NoFrame);
    widget = canvas;
    build_tools();
    QObject::connect(figure, &QChart::plotAreaChanged, figure, [this] {
        place_legend();
        place_overlays();
    });
    auto* layout = frame_layout(this, o.padx, 0);
    layout->addWidget(canvas);
    place_on_grid(master, this, {o.row, o.column, o.rowspan, o.columnspan, o.sticky, o.padx, 0});

    ani = new QTimer(this);
    QObject::connect(ani, &QTimer::timeout, this, [this] { update_plot(); });
    ani->start(frame_interval_ms);
    update_plot();
}

void line_graph::update_plot(int) {
    const bool data_changed = series.merge_waiting();
    const frame_settings now{x_axis_text, y_axis_text, y_unit, vertical_bar_x, series.display_second_dataset};
    const bool settings_changed = drawn_ != now;
    if (!data_changed && !settings_changed) return;
    // A new x caption is a new axis (readings, or the envelope's distances): a view the
    // operator set on the old one shows nothing of the new.
    if (drawn_ && drawn_->x_caption != now.x_caption && !following()) {
        view_ = {};
        show_view_state();
    }
    drawn_ = now;
    draw_frame(settings_changed);
}

void line_graph::draw_frame(bool settings_changed) {
    const bool second = series.display_second_dataset;
    // Every axis change rebuilds the geometry of the lines on it; emptied lines make that
    // free, so each line's geometry is built once per frame, by its replace() below.
    line->clear();
    line2->clear();
    shown_ = ranges_to_show();
    show_ranges(shown_);
    line->replace(points_of(series.xdata, series.ydata));
    if (second) line2->replace(points_of(series.xdata2, series.ydata2));
    vertical_bar->replace({QPointF(vertical_bar_x, shown_.y.lower), QPointF(vertical_bar_x, shown_.y.upper)});

    if (settings_changed) draw_captions_and_legend();
    if (second) show_legend_entries();
    if (statistics_shown()) show_statistics_figures();
    canvas->viewport()->update();
    ++frames_drawn_;
}

// The frame step's ranges, except on the axes the operator set.
line_graph::shown_ranges line_graph::ranges_to_show() const {
    const bool second = series.display_second_dataset;
    shown_ranges r;
    r.second_shown = second && !series.ydata2.empty();
    r.x = view_.x ? *view_.x : shared_x_range(series.xdata, second ? series.xdata2 : std::vector<double>{});
    r.y = view_.y ? *view_.y : primary_y_range(series.ydata);
    if (view_.y2)
        r.y2 = *view_.y2;
    else if (r.second_shown)
        r.y2 = secondary_y_range(series.ydata2);
    return r;
}

void line_graph::show_ranges(const shown_ranges& r) {
    const auto show = [](QValueAxis* axis, const axis_range& range, int intervals, int decimals) {
        const axis_ticks ticks = ticks_for(range, intervals, decimals);
        // Each change lays the axis out anew, with a label per tick: the coarser interval goes
        // first, so no layout in between puts a range under a far finer interval's ticks.
        const bool coarser = ticks.interval > axis->tickInterval();
        if (coarser) axis->setTickInterval(ticks.interval);
        axis->setRange(range.lower, range.upper);
        if (!coarser && ticks.interval != axis->tickInterval()) axis->setTickInterval(ticks.interval);
        const QString format = QString("%.%1f").arg(ticks.decimals);
        if (axis->labelFormat() != format) axis->setLabelFormat(format);
    };
    // Counts, distances in millimetres and brightness are whole; the left axis is in the unit.
    show(x_axis, r.x, x_tick_intervals, 0);
    show(y_axis, r.y, y_tick_intervals, unit_decimals(y_unit));
    show(y_axis2, r.y2, y_tick_intervals, 0);
    y_axis2->setVisible(r.second_shown);
    line2->setVisible(r.second_shown);
}

void line_graph::draw_captions_and_legend() {
    const bool second = series.display_second_dataset;
    x_axis->setTitleText(QString::fromStdString(x_axis_text));
    y_axis->setTitleText(QString::fromStdString(y_axis_text));
    line->setName(second ? "Range" : "");
    line2->setName(second ? "Brightness" : "");
    figure->legend()->setVisible(second);
    if (second) place_legend();
}

// Both entries, even while the secondary line itself is hidden for want of points: hiding a
// series hides its marker too, so this follows every change of the line's visibility.
void line_graph::show_legend_entries() {
    figure->legend()->markers(line).front()->setVisible(true);
    figure->legend()->markers(line2).front()->setVisible(true);
    figure->legend()->markers(vertical_bar).front()->setVisible(false);
}

void line_graph::place_legend() {
    QLegend* legend = figure->legend();
    const QRectF area = figure->plotArea();
    // Sized for its two entries: the legend's own hint lags behind freshly named markers.
    const QFontMetrics metrics(legend->font());
    const QSizeF size(metrics.horizontalAdvance("Brightness") + 50, 2 * metrics.lineSpacing() + 24);
    legend->setGeometry(QRectF(area.topLeft() + QPointF(8, 8), size));
    legend->update();
}

bool line_graph::legend_shown() const { return figure->legend()->isVisible(); }

}  // namespace halvenmark::UIElements
