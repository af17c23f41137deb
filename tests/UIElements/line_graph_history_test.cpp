// A recorded session on the chart: shown paused over its whole time of day, read afresh for
// each view, statistics and copies of what it shows, and the live chart back as it was once
// the operator follows live; the menu's "History..." only where there are recordings.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QProgressDialog>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "line_graph_shown.h"
#include "line_graph_time_ticks.h"
#include "scripted_dialogs.h"

namespace halvenmark::UIElements {
namespace {

using testing::shown_graph;

// 18 December 2026, 14:00:00 UTC.
constexpr double start = 1797602400;

// A session in memory: a reading a second for an hour, 1000 plus the second modulo 50, with a
// spike of 5000 at 14:30:00; each read gives a bucket a reading, or two buckets a column.
class recorded_hour final : public chart_history {
public:
    // brightness() returns this flag. The lidar test expects a right axis and a legend when it is
    // true.
    explicit recorded_hour(bool lidar = false) : lidar_(lidar) {}

    std::string title() const override { return "Session 3: Tank (S1)"; }
    std::string unit() const override { return "mm"; }
    // Counts each call, reports the count through the callback, and advances prepared by
    // preparation_step, capped at 1. With the default step of 1, one call finishes. With 0.25, the
    // fourth call returns 1.
    double prepare_step() override {
        ++preparation_steps;
        if (on_preparation_step) on_preparation_step(preparation_steps);
        return prepared = std::min(1.0, prepared + preparation_step);
    }
    bool brightness() const override { return lidar_; }
    // The recording always spans 3600 seconds, inclusive at both ends.
    std::optional<axis_range> times() override { return axis_range{start, start + 3599}; }

    // Throws before recording anything when fail_reads is set. Otherwise it logs the request, so
    // tests can count reads and see their ranges, and it rebuilds both lines and the figures from
    // scratch.
    void read(const axis_range& times, int columns) override {
        if (fail_reads) throw std::runtime_error("the journal went away");
        reads.push_back({times, columns});
        range_.clear();
        brightness_.clear();
        figures_ = {};
        std::vector<double> in_view;
        for (int s = 0; s < 3600; ++s)
            if (start + s >= times.lower && start + s <= times.upper) in_view.push_back(s);
        // Readings per bucket, chosen so there are at most about two buckets per column. For 3600
        // seconds at 800 columns, 3600 / 1600 = 2, plus 1 gives 3, so there are 1200 buckets.
        const std::size_t group = std::max<std::size_t>(1, in_view.size() / (2 * columns) + 1);
        for (std::size_t i = 0; i < in_view.size(); i += group) {
            // The low and high start beyond any reading, so the first one replaces both. A
            // bucket's x is the time of its first second.
            value_bucket b{start + in_view[i], 1e9, -1e9};
            for (std::size_t j = i; j < std::min(i + group, in_view.size()); ++j) {
                b.low = std::min(b.low, range_at(in_view[j]));
                b.high = std::max(b.high, range_at(in_view[j]));
            }
            range_.push_back(b);
            // Brightness is a constant 300 to 400 per bucket, giving the lidar case a secondary
            // line to draw.
            brightness_.push_back({b.x, 300, 400});
        }
        // The count of readings in view is what the statistics test finds as "3600" over the whole
        // hour.
        figures_.count = in_view.size();
    }
    std::span<const value_bucket> range_line() const override { return range_; }
    std::span<const value_bucket> brightness_line() const override { return brightness_; }
    reading_statistics range_figures() const override { return figures_; }
    reading_statistics brightness_figures() const override { return {}; }
    // Only the header is checked; the row count changes with each read.
    std::string csv() const override { return "time,value\n" + std::to_string(range_.size()) + " rows\n"; }

    // Second 1800 is the spike; every other second gives 1000 to 1049.
    static double range_at(double second) {
        return second == 1800 ? 5000 : 1000 + static_cast<int>(second) % 50;
    }

    struct read_of {
        axis_range times;
        int columns;
    };
    // Public, so tests can inspect reads and steer failure and preparation.
    std::vector<read_of> reads;
    bool fail_reads = false;
    double prepared = 0, preparation_step = 1;
    int preparation_steps = 0;
    std::function<void(int)> on_preparation_step;

private:
    bool lidar_;
    std::vector<value_bucket> range_, brightness_;
    reading_statistics figures_;
};

class recordings final : public chart_history_library {
public:
    // Offers two rows, "3" and "2". When unreadable is set, it throws instead, which the menu test
    // expects to be reported as a general sentence.
    choice_request sessions() override {
        if (unreadable) throw std::runtime_error("no journal at ./Data/journal.sqlite");
        return {"History", "", {"Session"}, {{"3"}, {"2"}}};
    }
    // Logs the row. Row 1 always fails with its own message. Any other row gets a fresh recording
    // that carries the library's preparation step and callback, so the preparation test can steer
    // a recording it never holds.
    std::unique_ptr<chart_history> open(std::size_t row) override {
        opened.push_back(row);
        if (row == 1) throw std::runtime_error("the journal holds no session 2");
        auto history = std::make_unique<recorded_hour>();
        history->preparation_step = preparation_step;
        history->on_preparation_step = on_preparation_step;
        return history;
    }
    bool unreadable = false;
    std::vector<std::size_t> opened;
    double preparation_step = 1;
    std::function<void(int)> on_preparation_step;
};

class line_graph_history : public ::testing::Test {
public:
    // Fixing TZ to UTC and calling tzset makes time-of-day labels such as "14:00" independent of
    // the machine's zone. The fixture then draws 20 live points of 1500 at x 1 to 20.
    line_graph_history() {
        setenv("TZ", "UTC", 1);
        tzset();
        graph.y_axis_text = "Range";
        graph.y_unit = "mm";
        for (int count = 1; count <= 20; ++count) graph.add_point(1500, count);
        shown.frame();
    }
    // Keeps a reference before ownership moves into the graph, so tests can read its reads or set
    // fail_reads afterwards. Settling first means the first read has already happened.
    recorded_hour& show(bool lidar = false) {
        auto history = std::make_unique<recorded_hour>(lidar);
        recorded_hour& shown_history = *history;
        graph.show_history(std::move(history));
        shown.settle();
        return shown_history;
    }
    // Keys go to the canvas and are settled, so any read they cause has finished before checks.
    void key(int k) {
        QTest::keyClick(graph.canvas, static_cast<Qt::Key>(k));
        shown.settle();
    }
    // Starts from 0, which is below every reading, so the result is the drawn line's highest
    // value.
    double highest_drawn() const {
        double high = 0;
        for (const chart_point& p : graph.chart().drawn_points(line_graph_chart::line_id::primary))
            high = std::max(high, p.y);
        return high;
    }

    shown_graph shown;
    line_graph& graph = shown.graph;
};

TEST_F(line_graph_history, a_recording_shows_paused_over_its_whole_time_of_day) {
    show();
    EXPECT_TRUE(graph.history_shown());
    EXPECT_FALSE(graph.following());
    EXPECT_TRUE(graph.canvas->pause_note_shown());
    const line_graph_chart& chart = graph.chart();
    EXPECT_TRUE(chart.time_axis());
    // The x axis covers at least the whole recorded hour.
    EXPECT_LE(chart.x_axis().range().lower, start);
    EXPECT_GE(chart.x_axis().range().upper, start + 3599);
    EXPECT_EQ(testing::tick_labels(graph, testing::axis_side::bottom).front(), "14:00");
    EXPECT_EQ(chart.caption(chart_axis::side::bottom), "Session 3: Tank (S1), 2026-12-18");
    EXPECT_EQ(chart.caption(chart_axis::side::left), "Range");
    // The spike of a single reading among 3600, at 800 pixels.
    EXPECT_EQ(highest_drawn(), 5000);
    EXPECT_GE(chart.left_axis().range().upper, 5000);
    EXPECT_FALSE(chart.right_axis_shown());
    EXPECT_FALSE(chart.legend_shown());
    EXPECT_TRUE(chart.drawn_points(line_graph_chart::line_id::marker).empty());
}

TEST_F(line_graph_history, a_lidar_recording_has_its_brightness_on_the_right_axis_with_the_legend) {
    show(true);
    EXPECT_TRUE(graph.chart().right_axis_shown());
    EXPECT_TRUE(graph.chart().legend_shown());
    EXPECT_FALSE(graph.chart().drawn_points(line_graph_chart::line_id::secondary).empty());
}

TEST_F(line_graph_history, live_readings_go_on_meanwhile_and_show_once_the_operator_follows_live) {
    const struct {
        const char* name;
        std::function<void(line_graph_history&)> follow;
    } ways[] = {
        {"Home", [](line_graph_history& t) { t.key(Qt::Key_Home); }},
        {"Escape", [](line_graph_history& t) { t.key(Qt::Key_Escape); }},
        {"Space", [](line_graph_history& t) { t.key(Qt::Key_Space); }},
        {"the menu's Follow live",
         [](line_graph_history& t) {
             ASSERT_EQ(t.graph.pause_action->text(), "Follow live");
             t.graph.pause_action->trigger();
         }},
    };
    // The count carries over between ways, so x keeps rising. The clear_data below empties the
    // live line, so after following live the single point at the last x is all that is drawn.
    int count = 20;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way opens a new recording over the live chart.
        show();
        const std::vector<chart_point> recorded =
            graph.chart().drawn_points(line_graph_chart::line_id::primary);
        // Neither live points nor the clear redraw the chart while a recording is shown; the frame
        // count and the drawn line stay as they were.
        const int frames = graph.frames_drawn();
        for (int i = 0; i < 5; ++i) graph.add_point(1600, ++count);
        graph.clear_data();  // the live chart's clear leaves the recording in view
        graph.add_point(1700, ++count);
        shown.frame();
        EXPECT_TRUE(graph.history_shown());
        EXPECT_EQ(graph.frames_drawn(), frames);
        EXPECT_EQ(graph.chart().drawn_points(line_graph_chart::line_id::primary), recorded);

        way.follow(*this);
        EXPECT_FALSE(graph.history_shown());
        EXPECT_TRUE(graph.following());
        EXPECT_FALSE(graph.canvas->pause_note_shown());
        EXPECT_FALSE(graph.chart().time_axis());
        EXPECT_EQ(graph.chart().caption(chart_axis::side::bottom), "X Axis");
        EXPECT_EQ(graph.chart().drawn_points(line_graph_chart::line_id::primary),
                  (std::vector<chart_point>{{double(count), 1700}}));
    }
}

TEST_F(line_graph_history, each_zoom_and_pan_reads_the_new_range_and_the_y_axes_alone_read_nothing) {
    recorded_hour& history = show();
    ASSERT_EQ(history.reads.size(), 1u);
    // One column per pixel of canvas width.
    EXPECT_EQ(history.reads.back().columns, graph.canvas->width());
    key(Qt::Key_Plus);
    ASSERT_EQ(history.reads.size(), 2u);
    const axis_range zoomed = history.reads.back().times;
    // One Plus narrows the read range to 0.8 of its width.
    EXPECT_NEAR(zoomed.upper - zoomed.lower,
                0.8 * (history.reads[0].times.upper - history.reads[0].times.lower), 1e-6);
    key(Qt::Key_Right);
    ASSERT_EQ(history.reads.size(), 3u);
    EXPECT_GT(history.reads.back().times.lower, zoomed.lower);
    // PageUp and Up move only the y axes, so no read follows.
    key(Qt::Key_PageUp);
    key(Qt::Key_Up);
    EXPECT_EQ(history.reads.size(), 3u);
    // Zoomed in around the spike to its minute, it is there at every step, and the labels show seconds.
    for (int i = 0; i < 20; ++i) {
        // Zooming by 0.8 twenty times at the spike's pixel narrows the span to about a hundredth
        // of what it was. The single reading of 5000 must still be drawn at every step.
        graph.zoom_at(QPointF(graph.chart().x_axis().pixel_of(start + 1800), 100), 0.8, false);
        EXPECT_EQ(highest_drawn(), 5000) << i;
    }
    EXPECT_EQ(testing::tick_labels(graph, testing::axis_side::bottom).front().count(':'), 2);
}

TEST_F(line_graph_history, statistics_and_copies_are_of_the_recording) {
    show();
    graph.show_statistics(true);
    shown.settle();
    // The count comes from the recording's figures, not from the 20 live points.
    EXPECT_NE(graph.statistics_text().find("3600"), std::string::npos) << graph.statistics_text();
    EXPECT_NE(graph.statistics_text().find("Range (mm)"), std::string::npos);
    graph.copy_data();
    // While a recording is shown, the copy is its CSV. After Home, it is the live data.
    EXPECT_EQ(QGuiApplication::clipboard()->text().left(11), "time,value\n");
    key(Qt::Key_Home);
    graph.copy_data();
    EXPECT_EQ(QGuiApplication::clipboard()->text().left(12), "index,value\n");
}

TEST_F(line_graph_history, history_in_the_menu_only_with_recordings_and_someone_to_ask) {
    // Lists the texts of visible actions, skipping separators.
    const auto menu_names = [&] {
        QStringList names;
        for (QAction* action : graph.context_menu->actions())
            if (!action->isSeparator() && action->isVisible()) names << action->text();
        return names;
    };
    EXPECT_FALSE(menu_names().contains("History..."));
    recordings library;
    graph.use_history(library);
    // A library alone is not enough; the dialogs that ask for a session must be there too.
    EXPECT_FALSE(menu_names().contains("History..."));
    halvenmark::testing::scripted_dialogs ask;
    graph.use_dialogs(ask);
    EXPECT_EQ(menu_names(), QStringList({"Pause", "Zoom In", "Zoom Out", "Show Statistics", "History...",
                                         "Copy Data", "Save Chart As..."}));
}

TEST_F(line_graph_history, the_chosen_session_shows_and_what_fails_is_told) {
    recordings library;
    halvenmark::testing::scripted_dialogs ask;
    graph.use_history(library);
    graph.use_dialogs(ask);

    // Asked for from assistive technology, the choice comes after the answer.
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(graph.canvas);
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(chart->actionInterface()->actionNames().contains("History..."));
    // The action is queued: no dialog appears until events are settled.
    chart->actionInterface()->doAction("History...");
    EXPECT_TRUE(ask.log().empty());
    shown.settle();
    ASSERT_EQ(ask.log().size(), 1u);
    EXPECT_EQ(ask.log()[0].kind, "choice");
    EXPECT_EQ(ask.log()[0].choice.rows.size(), 2u);
    // No answer is scripted, so the choice is cancelled and nothing opens.
    EXPECT_FALSE(graph.history_shown());  // cancelled

    ask.choice_answers = {0};
    graph.history_action->trigger();
    EXPECT_TRUE(graph.history_shown());

    // Row 1 fails to open. The graph stays live and adds two errors, the second of which carries
    // the message.
    ask.choice_answers = {1};
    graph.history_action->trigger();
    EXPECT_FALSE(graph.history_shown());
    EXPECT_TRUE(graph.following());
    ASSERT_EQ(ask.errors().size(), 2u);
    EXPECT_EQ(ask.errors()[1].text, "the journal holds no session 2\n");

    library.unreadable = true;
    graph.history_action->trigger();
    // Unreadable sessions add two more errors; the first of them is the general sentence.
    ASSERT_EQ(ask.errors().size(), 4u);
    EXPECT_EQ(ask.errors()[2].text, "The recorded sessions could not be read.\n");
}

// A session recorded long ago lacks its summaries: they are made a step at a time under a dialog
// that can stop them, while the window goes on.
TEST_F(line_graph_history, a_session_that_needs_preparing_is_shown_once_ready_and_not_when_stopped) {
    recordings library;
    halvenmark::testing::scripted_dialogs ask;
    graph.use_history(library);
    graph.use_dialogs(ask);
    // Four calls of 0.25 reach 1, so the callback last sees step 4.
    library.preparation_step = 0.25;
    int steps = 0;
    library.on_preparation_step = [&](int step) { steps = step; };
    ask.choice_answers = {0};
    graph.history_action->trigger();
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(graph.history_shown());

    // Returns to live, so the next choice starts from the live chart.
    key(Qt::Key_Home);
    // Cancelling the progress dialog at step 2 stops preparing. The session is not shown, and no
    // error is told.
    library.on_preparation_step = [&](int step) {
        steps = step;
        if (step != 2) return;
        auto* progress = graph.canvas->findChild<QProgressDialog*>();
        ASSERT_NE(progress, nullptr);
        EXPECT_TRUE(progress->isVisible());
        progress->cancel();
    };
    ask.choice_answers = {0};
    graph.history_action->trigger();
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(graph.history_shown());
    EXPECT_TRUE(graph.following());
    EXPECT_TRUE(ask.errors().empty());
}

TEST_F(line_graph_history, a_read_that_fails_during_a_zoom_returns_to_the_live_chart_and_says_why) {
    halvenmark::testing::scripted_dialogs ask;
    graph.use_dialogs(ask);
    recorded_hour& history = show();
    // Set after the first read, so it is the zoom's read that throws.
    history.fail_reads = true;
    key(Qt::Key_Plus);
    EXPECT_FALSE(graph.history_shown());
    EXPECT_TRUE(graph.following());
    ASSERT_EQ(ask.errors().size(), 2u);
    EXPECT_EQ(ask.errors()[1].text, "the journal went away\n");
}

}  // namespace
}  // namespace halvenmark::UIElements
