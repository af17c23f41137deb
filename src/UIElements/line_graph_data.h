#pragma once

#include <cstddef>
#include <vector>

// The graph's series bookkeeping, apart from any drawing: points wait until the frame step
// merges them, so adding a point costs the same however long the series are.
namespace halvenmark::UIElements {

class line_graph_data {
public:
    static constexpr std::size_t max_points = 1000;

    // The first point of a new graph clears the placeholder point (0, 0) away.
    void add_point(double data, double xdata, bool second = false);
    // Empties the shown and the waiting points of both series.
    void clear_data();
    // Replaces one series from the next frame on (copies are kept). The primary series also
    // empties the secondary one.
    void new_dataset(const std::vector<double>& data, const std::vector<double>& xdata, bool second = false);

    // Frame steps 1 to 5: waiting points join, each series keeps its newest max_points, and a
    // series whose x and y lengths differ is emptied. True when the shown series changed since
    // the previous merge (including clears and replacements in between).
    bool merge_waiting();

    // Shown points of the primary (x, y) and the secondary (x2, y2) series.
    std::vector<double> xdata{0}, ydata{0};
    std::vector<double> xdata2{0}, ydata2{0};
    // Points waiting for the next frame.
    std::vector<double> new_xdata, new_data;
    std::vector<double> new_xdata2, new_data2;
    bool display_second_dataset = false;
    bool initial_state = true;

private:
    bool changed_ = true;
};

}  // namespace halvenmark::UIElements
