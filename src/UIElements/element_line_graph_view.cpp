// The operator's view of the chart: pausing, following live, zooming and panning. A change of
// view draws at once from the shown series, without merging: new readings still wait for the
// frame step.
#include "element_line_graph.h"
#include "line_graph_view.h"

namespace halvenmark::UIElements {

namespace {

axis_pixels x_pixels(const QRectF& area) { return {area.left(), area.width(), false}; }
axis_pixels y_pixels(const QRectF& area) { return {area.top(), area.height(), true}; }

}  // namespace

void line_graph::clear_data() {
    series.clear_data();
    // A recording in view shows nothing of the live readings.
    if (!history_) follow_live();
}

void line_graph::pause() {
    if (following()) set_view(current_view());
}

void line_graph::follow_live() {
    close_history();
    if (!following()) set_view({});
}

void line_graph::toggle_pause() { following() ? pause() : follow_live(); }

// What the axes show now, every shown axis set: the start of any change of view. The right
// axis stays unset while it is hidden, so brightness arriving later is scaled to its data.
line_graph::user_view line_graph::current_view() const {
    user_view view{shown_.x, shown_.y, view_.y2};
    if (!view.y2 && shown_.second_shown) view.y2 = shown_.y2;
    return view;
}

void line_graph::zoom_at(QPointF pixel, double factor, bool vertical) {
    const QRectF area = chart_.plot_area();
    user_view view = current_view();
    if (vertical) {
        for (std::optional<axis_range>* y : {&view.y, &view.y2})
            if (*y) *y = zoomed(**y, value_at_pixel(**y, y_pixels(area), pixel.y()), factor);
    } else {
        view.x = zoomed(*view.x, value_at_pixel(*view.x, x_pixels(area), pixel.x()), factor);
    }
    set_view(view);
}

void line_graph::zoom(double factor, bool vertical) {
    zoom_at(chart_.plot_area().center(), factor, vertical);
}

void line_graph::drag_by(QPointF pixels) {
    const QRectF area = chart_.plot_area();
    user_view view = current_view();
    view.x = dragged(*view.x, x_pixels(area), pixels.x());
    for (std::optional<axis_range>* y : {&view.y, &view.y2})
        if (*y) *y = dragged(**y, y_pixels(area), pixels.y());
    set_view(view);
}

void line_graph::pan(double x_fraction, double y_fraction) {
    user_view view = current_view();
    view.x = panned(*view.x, x_fraction * (view.x->upper - view.x->lower));
    for (std::optional<axis_range>* y : {&view.y, &view.y2})
        if (*y) *y = panned(**y, y_fraction * ((*y)->upper - (*y)->lower));
    set_view(view);
}

void line_graph::zoom_to(const QRectF& pixels) {
    const QRectF area = chart_.plot_area();
    user_view view = current_view();
    view.x = between(value_at_pixel(*view.x, x_pixels(area), pixels.left()),
                     value_at_pixel(*view.x, x_pixels(area), pixels.right()));
    for (std::optional<axis_range>* y : {&view.y, &view.y2})
        if (*y)
            *y = between(value_at_pixel(**y, y_pixels(area), pixels.top()),
                         value_at_pixel(**y, y_pixels(area), pixels.bottom()));
    set_view(view);
}

void line_graph::set_view(const user_view& view) {
    const bool was_following = following();
    view_ = view;
    draw_frame();
    if (following() != was_following) show_view_state();
}

}  // namespace halvenmark::UIElements
