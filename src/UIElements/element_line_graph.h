#pragma once

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "dialogs.h"
#include "element_placement.h"
#include "line_graph_chart.h"
#include "line_graph_data.h"
#include "line_graph_history.h"
#include "line_graph_ranges.h"

namespace halvenmark::UIElements {

class line_graph_canvas;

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

// A menu item of the chart that its keys reach while the chart has the keyboard.
QAction* add_chart_action(QMenu* menu, QWidget* keys_owner, const QString& text, QList<QKeySequence> keys);

// The window's chart: a primary series on the left axis, an optional secondary series on the
// right axis and a red vertical marker, over a shared x axis. Points wait in `series` until
// the 300 ms frame step merges them and redraws, so readings never draw by themselves. The
// picture itself is `chart()`, drawn into `canvas`.
//
// The operator's tools (pause, zoom, pan, statistics, copy, save; element_line_graph_view.cpp
// and element_line_graph_tools.cpp, reached through line_graph_canvas) change nothing the
// chart shows or does until the operator uses them.
class line_graph : public QFrame {
public:
    explicit line_graph(QWidget* master, const line_graph_options& options = {});

    void add_point(double data, double xdata, bool second = false) { series.add_point(data, xdata, second); }
    // Empties both series. A paused view follows live again: the readings it showed are gone.
    void clear_data();
    void new_dataset(const std::vector<double>& data, const std::vector<double>& xdata, bool second = false) {
        series.new_dataset(data, xdata, second);
    }
    void enable_second_dataset() { series.display_second_dataset = true; }
    void disable_second_dataset() { series.display_second_dataset = false; }

    // The frame step, run by `ani` every 300 ms; the frame counter is not used. A frame in
    // which neither the series, the captions nor the marker changed draws nothing.
    void update_plot(int i = 0);

    // The legend of the last frame, shown only while the secondary series is enabled.
    bool legend_shown() const { return chart_.legend_shown(); }
    // Frames that redrew the chart, for checking that an idle graph stays idle.
    int frames_drawn() const { return frames_drawn_; }

    // Following live, the frame step scales the axes to the data. Paused, it goes on merging
    // and trimming, but the axes stay where the operator put them, until a clear or a new x
    // caption.
    bool following() const { return !view_.x; }
    void pause();
    void follow_live();
    void toggle_pause();
    // Zooms by `factor` (below 1 zooms in) around a point in chart pixels, keeping it in its
    // place: the x axis, or with `vertical` both y axes. Every change of view pauses.
    void zoom_at(QPointF pixel, double factor, bool vertical);
    // The same around the middle of the plot area.
    void zoom(double factor, bool vertical);
    // Moves the view with a pointer dragged by `pixels`.
    void drag_by(QPointF pixels);
    // Moves the view by fractions of its spans: positive x towards later readings, positive y
    // towards higher values.
    void pan(double x_fraction, double y_fraction);
    // Zooms to a rectangle of the plot area in chart pixels.
    void zoom_to(const QRectF& pixels);

    // The statistics of the readings in view in a corner of the plot area; off at first.
    void show_statistics(bool on);
    bool statistics_shown() const { return statistics_shown_; }
    // The overlay's text for the readings whose x lies in the x axis's range.
    std::string statistics_text() const;

    // The readings in view on the clipboard as comma-separated text.
    void copy_data() const;
    // Asks for a file name through the dialogs and saves the chart there; a failure shows
    // an explanation and then its reason in two error boxes.
    void save_chart_as();
    // Writes the chart as it stands at its size: SVG for a name ending in ".svg", PNG for any
    // other. Returns the failure's text, or empty text.
    std::string save_picture(const std::string& path);
    // The dialogs "Save Chart As..." asks through; without them it stays disabled.
    void use_dialogs(dialogs& ask);

    // Recorded sessions (element_line_graph_history.cpp): "History..." in the menu lists the
    // library's sessions through the dialogs and shows the chosen one. Without a library, or
    // without dialogs, the item stays hidden.
    void use_history(chart_history_library& library);
    void choose_history();
    // Shows a recorded session in place of the live readings, paused, its time of day along
    // the bottom axis, until the operator follows live again: the whole of it in view, or the
    // times given. Live readings go on being merged meanwhile, and are drawn again from then.
    void show_history(std::unique_ptr<chart_history> history, std::optional<axis_range> times = std::nullopt);
    bool history_shown() const { return history_ != nullptr; }

    // The operator's menu, at a point of the screen; at the plot's top left without one.
    void open_context_menu(std::optional<QPoint> global = std::nullopt);

    // The chart as the last frame drew it: its axes, lines, legend and overlay.
    const line_graph_chart& chart() const { return chart_; }
    // Draws the shown series again at the canvas's size, as after a resize.
    void redraw();

    line_graph_data series;
    std::string x_axis_text = "X Axis";
    std::string y_axis_text = "Range";
    // The unit of the primary values ("mm", "cm", "in"), empty for values without one: it
    // sets the decimals of the left axis's ticks and heads the statistics.
    std::string y_unit;
    double vertical_bar_x = -10;

    line_graph_canvas* canvas;
    QTimer* ani;
    QWidget* widget;
    const int row;
    const int column;

    QMenu* context_menu;
    QAction* pause_action;  // "Pause" while following live, "Follow live" while paused
    QAction* zoom_in_action;
    QAction* zoom_out_action;
    QAction* statistics_action;
    QAction* history_action = nullptr;  // once use_history() gave the chart recordings
    QAction* copy_action;
    QAction* save_action;

private:
    // What the last frame drew with, besides the series: compared field by field, so that an
    // unchanged frame copies no text.
    struct frame_settings {
        std::string x_caption, y_caption, y_unit;
        double marker_x;
        bool second;
        bool same_as(const line_graph& graph) const;
    };
    // The ranges the axes show.
    struct shown_ranges {
        axis_range x, y, y2;
        bool second_shown = false;  // the right axis and the secondary line are visible
    };
    // The ranges the operator set; no x range while following live.
    struct user_view {
        std::optional<axis_range> x, y, y2;
    };

    void draw_frame();
    void draw_live_frame();
    shown_ranges ranges_to_show() const;
    void draw_history_frame();
    void read_history_in_view();
    void close_history();
    std::string history_statistics_text() const;
    void tell_history_failed(const std::string& reason);
    bool prepared(chart_history& history);
    std::string history_caption() const;

    void build_tools();
    user_view current_view() const;
    void set_view(const user_view& view);
    void show_view_state();

    std::optional<frame_settings> drawn_;
    int frames_drawn_ = 0;
    shown_ranges shown_;
    user_view view_;
    dialogs* ask_ = nullptr;
    chart_history_library* library_ = nullptr;
    std::unique_ptr<chart_history> history_;
    // What the history's lines were last read for: a change of the y axes alone reads nothing.
    struct history_read {
        axis_range x;
        int columns = 0;
        bool operator==(const history_read&) const = default;
    };
    std::optional<history_read> history_read_;
    // Its ranges are in the display unit it was opened in, whatever the unit is later.
    std::string history_unit_, history_y_caption_;
    bool statistics_shown_ = false;
    line_graph_chart chart_;
};

}  // namespace halvenmark::UIElements
