/*
 * Keeps each series as shown points plus waiting points. add_point and new_dataset only fill the
 * waiting vectors, and merge_waiting, called once a frame, joins, trims and checks them. The
 * changed_ flag carries clears and replacements made between merges into the next merge's result.
 */
#include "line_graph_data.h"

namespace halvenmark::UIElements {

namespace {

// Moves the waiting values behind the shown ones; true when there were any.
bool join(std::vector<double>& shown, std::vector<double>& waiting) {
    if (waiting.empty()) return false;
    shown.insert(shown.end(), waiting.begin(), waiting.end());
    waiting.clear();
    return true;
}

// Keeps the newest max_points of x and of y (each by its own length).
bool trim(std::vector<double>& x, std::vector<double>& y) {
    // Only x's length decides whether to trim. With 1003 x and 1003 y, the first 3 of each go and
    // the newest 1000 stay.
    if (x.size() <= line_graph_data::max_points) return false;
    x.erase(x.begin(), x.end() - line_graph_data::max_points);
    if (y.size() > line_graph_data::max_points) y.erase(y.begin(), y.end() - line_graph_data::max_points);
    return true;
}

bool empty_if_unequal(std::vector<double>& x, std::vector<double>& y) {
    if (x.size() == y.size()) return false;
    x.clear();
    y.clear();
    return true;
}

}  // namespace

void line_graph_data::add_point(double data, double xdata, bool second) {
    // The first add after construction drops the placeholder (0, 0) points; clear_data also sets
    // changed_.
    if (initial_state) clear_data();
    (second ? new_data2 : new_data).push_back(data);
    (second ? new_xdata2 : new_xdata).push_back(xdata);
}

void line_graph_data::clear_data() {
    initial_state = false;
    for (auto* series : {&xdata, &ydata, &xdata2, &ydata2, &new_xdata, &new_data, &new_xdata2, &new_data2})
        series->clear();
    changed_ = true;
}

void line_graph_data::new_dataset(const std::vector<double>& data, const std::vector<double>& x,
                                  bool second) {
    initial_state = false;
    // For the secondary series only its own shown points are cleared. Its waiting vectors are
    // overwritten by copies, so earlier waiting points are lost.
    if (second) {
        xdata2.clear();
        ydata2.clear();
        new_data2 = data;
        new_xdata2 = x;
    } else {
        clear_data();
        new_data = data;
        new_xdata = x;
    }
    changed_ = true;
}

bool line_graph_data::merge_waiting() {
    bool changed = changed_;
    changed_ = false;
    // Bitwise | rather than || so that both joins run even when the first already reported a
    // change.
    changed |= join(ydata, new_data) | join(xdata, new_xdata);
    changed |= trim(xdata, ydata);
    // While the second series is hidden its waiting points stay waiting, but its shown points are
    // still trimmed.
    if (display_second_dataset) changed |= join(ydata2, new_data2) | join(xdata2, new_xdata2);
    changed |= trim(xdata2, ydata2);
    // Runs after trimming. For example, 3 waiting y values joined with 2 waiting x values leave
    // lengths that differ, and the whole series is emptied.
    changed |= empty_if_unequal(xdata, ydata);
    if (display_second_dataset) changed |= empty_if_unequal(xdata2, ydata2);
    return changed;
}

}  // namespace halvenmark::UIElements
