#include "element_line_graph.h"

#include "line_graph_canvas.h"
#include "line_graph_ticks.h"

namespace halvenmark::UIElements {

namespace {

constexpr int frame_interval_ms = 300;
constexpr QSize least_canvas(200, 150);

}  // namespace

line_graph::line_graph(QWidget* master, const line_graph_options& o)
    : QFrame(master), row(o.row), column(o.column) {
    canvas = new line_graph_canvas(*this, QSize(int(o.width * 100), int(o.height * 100)));
    canvas->setMinimumSize(least_canvas);
    widget = canvas;
    build_tools();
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
    // A recording in view stays as the operator put it; the live readings show again from
    // the moment it closes.
    if (history_) return;
    const bool settings_changed = !drawn_ || !drawn_->same_as(*this);
    if (!data_changed && !settings_changed) return;
    // A new x caption is a new axis (readings, or the envelope's distances): a view the
    // operator set on the old one shows nothing of the new.
    if (drawn_ && drawn_->x_caption != x_axis_text && !following()) {
        view_ = {};
        show_view_state();
    }
    if (settings_changed)
        drawn_ =
            frame_settings{x_axis_text, y_axis_text, y_unit, vertical_bar_x, series.display_second_dataset};
    draw_frame();
}

bool line_graph::frame_settings::same_as(const line_graph& graph) const {
    return x_caption == graph.x_axis_text && y_caption == graph.y_axis_text && y_unit == graph.y_unit &&
           marker_x == graph.vertical_bar_x && second == graph.series.display_second_dataset;
}

void line_graph::draw_frame() {
    if (history_)
        draw_history_frame();
    else
        draw_live_frame();
    ++frames_drawn_;
}

void line_graph::draw_live_frame() {
    const bool second = series.display_second_dataset;
    shown_ = ranges_to_show();
    chart_.use_time_axis(false);
    chart_.show_marker(true);
    chart_.set_captions(x_axis_text, y_axis_text);
    // The left axis is in the display unit; its labels need that unit's decimals.
    chart_.set_ranges(shown_.x, shown_.y, shown_.y2, unit_decimals(y_unit));
    chart_.show_right_axis(shown_.second_shown);
    chart_.set_marker_x(vertical_bar_x);
    // Both entries while the secondary series is enabled, even before its line has a point.
    chart_.show_legend(second);
    if (statistics_shown_) chart_.show_statistics(statistics_text());
    redraw();
}

void line_graph::redraw() {
    if (history_) {
        read_history_in_view();
        canvas->update(chart_.prepare(canvas->size(), {{}, {}, history_->range_line()},
                                      {{}, {}, history_->brightness_line()}));
        return;
    }
    const chart_series primary{series.xdata, series.ydata};
    const chart_series secondary{series.xdata2, series.ydata2};
    canvas->update(chart_.prepare(canvas->size(), primary, secondary));
}

// The frame step's ranges, except on the axes the operator set.
line_graph::shown_ranges line_graph::ranges_to_show() const {
    const bool second = series.display_second_dataset;
    shown_ranges r;
    r.second_shown = second && !series.ydata2.empty();
    static const std::vector<double> none;
    r.x = view_.x ? *view_.x : shared_x_range(series.xdata, second ? series.xdata2 : none);
    r.y = view_.y ? *view_.y : primary_y_range(series.ydata);
    if (view_.y2)
        r.y2 = *view_.y2;
    else if (r.second_shown)
        r.y2 = secondary_y_range(series.ydata2);
    return r;
}

}  // namespace halvenmark::UIElements
