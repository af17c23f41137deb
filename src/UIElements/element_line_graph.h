#pragma once

#include <QFrame>
#include <QTimer>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <optional>
#include <string>
#include <vector>

#include "element_placement.h"
#include "line_graph_data.h"
#include "line_graph_ranges.h"

namespace halvenmark::UIElements {

struct line_graph_options {
    double width = 5;   // inches at 100 dots per inch
    double height = 5;  // inches
    int row = 0;
    int column = 0;
    int rowspan = 1;
    int columnspan = 1;
    std::string sticky = "NSEW";
    padding padx = {0, 0};
};

// The window's chart: a primary series on the left axis, an optional secondary series on the
// right axis and a red vertical marker, over a shared x axis. Points wait in `series` until
// the 300 ms frame step merges them and redraws, so readings never draw by themselves.
class line_graph : public QFrame {
public:
    explicit line_graph(QWidget* master, const line_graph_options& options = {});

    void add_point(double data, double xdata, bool second = false) { series.add_point(data, xdata, second); }
    void clear_data() { series.clear_data(); }
    void new_dataset(const std::vector<double>& data, const std::vector<double>& xdata, bool second = false) {
        series.new_dataset(data, xdata, second);
    }
    void enable_second_dataset() { series.display_second_dataset = true; }
    void disable_second_dataset() { series.display_second_dataset = false; }

    // The frame step, run by `ani` every 300 ms; the frame counter is not used. A frame in
    // which neither the series, the captions nor the marker changed draws nothing.
    void update_plot(int i = 0);

    // The legend of the last frame, shown only while the secondary series is enabled.
    bool legend_shown() const;
    // Frames that redrew the chart, for checking that an idle graph stays idle.
    int frames_drawn() const { return frames_drawn_; }

    line_graph_data series;
    std::string x_axis_text = "X Axis";
    std::string y_axis_text = "Range";
    double vertical_bar_x = -10;

    QChartView* canvas;
    QChart* figure;
    QValueAxis* x_axis;
    QValueAxis* y_axis;   // left, the primary series
    QValueAxis* y_axis2;  // right, the secondary series
    QLineSeries* line;
    QLineSeries* line2;
    QLineSeries* vertical_bar;
    QTimer* ani;
    QChartView* widget;
    const int row;
    const int column;

private:
    struct frame_settings {
        std::string x_caption, y_caption;
        double marker_x;
        bool second;
        bool operator==(const frame_settings&) const = default;
    };

    void draw_frame(bool settings_changed);
    void draw_captions_and_legend();
    void place_legend();

    std::optional<frame_settings> drawn_;
    int frames_drawn_ = 0;
};

}  // namespace halvenmark::UIElements
