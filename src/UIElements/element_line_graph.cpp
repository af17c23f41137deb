#include "element_line_graph.h"

#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>

#include "element_accessibility.h"

namespace halvenmark::UIElements {

namespace {

constexpr int frame_interval_ms = 300;
constexpr int caption_points = 13;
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

// The figure's requested size; the grid may stretch or shrink it.
class figure_view : public QChartView {
public:
    figure_view(QChart* chart, QWidget* parent, QSize hint) : QChartView(chart, parent), hint_(hint) {}
    QSize sizeHint() const override { return hint_; }

private:
    QSize hint_;
};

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
    }
    y_axis2->setTitleText("Brightness");

    line = make_line(figure, accent_green, 2, x_axis, y_axis);
    line2 = make_line(figure, Qt::blue, 2, x_axis, y_axis2);
    vertical_bar = make_line(figure, Qt::red, 1, x_axis, y_axis);
    figure->legend()->detachFromChart();
    figure->legend()->setBackgroundVisible(true);
    figure->legend()->setBrush(Qt::white);
    QObject::connect(figure, &QChart::plotAreaChanged, figure, [this] { place_legend(); });

    canvas = new figure_view(figure, this, QSize(int(o.width * 100), int(o.height * 100)));
    canvas->setMinimumSize(200, 150);
    canvas->setFrameShape(QFrame::NoFrame);
    // The chart answers no keys, so Tab passes it by; assistive technology still reads it.
    canvas->setFocusPolicy(Qt::NoFocus);
    canvas->viewport()->setFocusPolicy(Qt::NoFocus);
    set_accessible_role(canvas, QAccessible::Chart);
    widget = canvas;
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
    const frame_settings now{x_axis_text, y_axis_text, vertical_bar_x, series.display_second_dataset};
    const bool settings_changed = drawn_ != now;
    if (!data_changed && !settings_changed) return;
    drawn_ = now;
    draw_frame(settings_changed);
}

void line_graph::draw_frame(bool settings_changed) {
    const bool second = series.display_second_dataset;
    // Every axis change rebuilds the geometry of the lines on it; emptied lines make that
    // free, so each line's geometry is built once per frame, by its replace() below.
    line->clear();
    line2->clear();

    const axis_range y = primary_y_range(series.ydata);
    y_axis->setRange(y.lower, y.upper);
    const bool second_shown = second && !series.ydata2.empty();
    const axis_range y2 = second_shown ? secondary_y_range(series.ydata2) : axis_range{0, 1};
    y_axis2->setRange(y2.lower, y2.upper);
    y_axis2->setVisible(second_shown);
    line2->setVisible(second_shown);
    const axis_range x = shared_x_range(series.xdata, second ? series.xdata2 : std::vector<double>{});
    x_axis->setRange(x.lower, x.upper);

    line->replace(points_of(series.xdata, series.ydata));
    if (second) line2->replace(points_of(series.xdata2, series.ydata2));
    vertical_bar->replace({QPointF(vertical_bar_x, y.lower), QPointF(vertical_bar_x, y.upper)});

    if (settings_changed) draw_captions_and_legend();
    canvas->viewport()->update();
    ++frames_drawn_;
}

void line_graph::draw_captions_and_legend() {
    const bool second = series.display_second_dataset;
    x_axis->setTitleText(QString::fromStdString(x_axis_text));
    y_axis->setTitleText(QString::fromStdString(y_axis_text));
    line->setName(second ? "Range" : "");
    line2->setName(second ? "Brightness" : "");
    figure->legend()->setVisible(second);
    if (!second) return;
    // Both entries, even while the secondary line itself is hidden for want of points.
    figure->legend()->markers(line).front()->setVisible(true);
    figure->legend()->markers(line2).front()->setVisible(true);
    figure->legend()->markers(vertical_bar).front()->setVisible(false);
    place_legend();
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
