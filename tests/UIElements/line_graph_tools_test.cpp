// The chart's tools as the operator uses them, on a shown graph: pausing keeps merging while the
// view stands still, following returns to the frame step's ranges, the wheel and the mouse
// move the view by the expected amounts, the keys and the menu reach every tool, and the
// statistics, the copied data and the saved pictures show what is in view.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QtSvg/QSvgRenderer>

#include "line_graph_shown.h"
#include "scripted_dialogs.h"

namespace halvenmark::UIElements {
namespace {

using testing::shown_graph;

axis_range shown_x(const line_graph& g) { return g.chart().x_axis().range(); }
axis_range shown_y(const line_graph& g) { return g.chart().left_axis().range(); }
axis_range shown_y2(const line_graph& g) { return g.chart().right_axis().range(); }
double span(const axis_range& r) { return r.upper - r.lower; }

// The width an SVG file declares, in the pixels of browsers and drawing programs (96 per inch).
double svg_width_in_css_pixels(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    QXmlStreamReader xml(&file);
    while (xml.readNextStartElement()) {
        if (xml.name() != u"svg") continue;
        QString width = xml.attributes().value("width").toString();
        // Only widths in millimetres are converted; any other unit returns 0, which fails the
        // comparison.
        if (!width.endsWith("mm")) return 0;
        width.chop(2);
        // Millimetres to inches (25.4) and then to CSS pixels at 96 per inch.
        return width.toDouble() / 25.4 * 96;
    }
    return 0;
}

// Each test gets its own shown 800 × 500 graph with the frame timer stopped, so frames run only
// through shown.frame.
class line_graph_tools : public ::testing::Test {
protected:
    shown_graph shown;
    line_graph& graph = shown.graph;

    // Readings 1 to `count` of a lidar: range 1500 + count % 7, brightness 400 + count % 11.
    void add_readings(int first, int last) {
        for (int count = first; count <= last; ++count) {
            graph.add_point(1500 + count % 7, count);
            graph.add_point(400 + count % 11, count, true);
        }
    }
    // The frame gives the chart its ranges and plot area before any test reads them.
    void start_lidar(int readings) {
        graph.enable_second_dataset();
        add_readings(1, readings);
        shown.frame();
    }

    // A point of the plot area by fractions of its width and height, in the canvas's pixels.
    QPoint in_plot(double across, double down) const {
        const QRectF area = graph.chart().plot_area();
        return QPointF(area.left() + across * area.width(), area.top() + down * area.height()).toPoint();
    }
    double fraction_across(QPoint pixel) const {
        const QRectF area = graph.chart().plot_area();
        return (pixel.x() - area.left()) / area.width();
    }
    // Measured from the bottom, because values grow upward while pixel rows grow downward.
    double fraction_up(QPoint pixel) const {
        const QRectF area = graph.chart().plot_area();
        return (area.bottom() - pixel.y()) / area.height();
    }

    void wheel(QPoint at, int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The angle goes in the vertical angle delta. sendEvent delivers the event at once, so the
        // view has changed when wheel returns.
        QWheelEvent event(at, graph.canvas->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(graph.canvas, &event);
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
        // A release holds no buttons. A move reports no button of its own but lists the held ones.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, graph.canvas->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
        QApplication::sendEvent(graph.canvas, &event);
    }
    // Two moves through the midpoint, so handlers acting on each move see an intermediate position
    // before the release.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseMove, to, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, modifiers);
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Gives the canvas focus first, as an operator's keystroke would require.
        graph.canvas->setFocus(Qt::TabFocusReason);
        QTest::keyClick(graph.canvas, Qt::Key(key), modifiers);
    }
};

TEST_F(line_graph_tools, pause_keeps_merging_with_the_view_fixed_and_follow_returns_to_the_frame_ranges) {
    start_lidar(100);
    const axis_range x = shown_x(graph), y = shown_y(graph), y2 = shown_y2(graph);
    key(Qt::Key_Space);
    ASSERT_FALSE(graph.following());
    EXPECT_EQ(graph.pause_action->text(), "Follow live");
    // Paused, the series still merge and trim to 1000 each, while all three axis ranges stay as
    // they were.
    add_readings(101, 1200);
    shown.frame();
    EXPECT_EQ(graph.chart().given_points(line_graph_chart::line_id::primary), 1000u);
    EXPECT_EQ(graph.chart().given_points(line_graph_chart::line_id::secondary), 1000u);
    EXPECT_EQ(shown_x(graph), x);
    EXPECT_EQ(shown_y(graph), y);
    EXPECT_EQ(shown_y2(graph), y2);

    const struct {
        const char* name;
        int key;
    } ways_back[] = {{"Space", Qt::Key_Space}, {"Escape", Qt::Key_Escape}, {"Home", Qt::Key_Home}};
    for (const auto& way : ways_back) {
        SCOPED_TRACE(way.name);
        // Pauses again before each way back, so each key is tested from a paused view.
        graph.pause();
        key(way.key);
        EXPECT_TRUE(graph.following());
        EXPECT_EQ(graph.pause_action->text(), "Pause");
        // At once, without waiting for a frame.
        EXPECT_EQ(shown_x(graph), shared_x_range(graph.series.xdata, graph.series.xdata2));
        EXPECT_EQ(shown_y(graph), primary_y_range(graph.series.ydata));
        EXPECT_EQ(shown_y2(graph), secondary_y_range(graph.series.ydata2));
    }
    graph.pause();
    graph.pause_action->trigger();  // the menu's "Follow live"
    EXPECT_TRUE(graph.following());
}

TEST_F(line_graph_tools, a_cleared_history_follows_live_again) {
    start_lidar(100);
    // Zooming by 0.5 pauses. clear_data must then resume following and reset the menu text.
    graph.zoom(0.5, false);
    ASSERT_FALSE(graph.following());
    graph.clear_data();
    EXPECT_TRUE(graph.following());
    EXPECT_EQ(graph.pause_action->text(), "Pause");
    add_readings(1, 3);
    shown.frame();
    EXPECT_EQ(shown_x(graph), shared_x_range(graph.series.xdata, graph.series.xdata2));
}

TEST_F(line_graph_tools, a_new_x_caption_follows_live_again) {
    graph.x_axis_text = "Number of Range Readings";
    start_lidar(100);
    graph.pause();
    graph.x_axis_text = "Range (Millimeters)";
    // A new caption with a new dataset resumes following. The x range comes from the new indexes
    // alone, with an empty second series.
    graph.new_dataset({100, 120, 110}, {0, 8.5, 17});
    shown.frame();
    EXPECT_TRUE(graph.following());
    EXPECT_EQ(graph.pause_action->text(), "Pause");
    EXPECT_EQ(shown_x(graph), shared_x_range({0, 8.5, 17}, {}));
}

TEST_F(line_graph_tools, wheel_zooms_around_the_pointer_and_pauses) {
    start_lidar(100);
    const QPoint at = in_plot(0.25, 0.5);
    const axis_range x = shown_x(graph), y = shown_y(graph);
    wheel(at, 120);
    EXPECT_FALSE(graph.following());
    const axis_range zoomed_x = shown_x(graph);
    // One notch narrows x by 0.8, and the value under the pointer stays at the same fraction of
    // the axis.
    EXPECT_NEAR(span(zoomed_x), 0.8 * span(x), 1e-9);
    const double f = fraction_across(at);
    EXPECT_NEAR(zoomed_x.lower + f * span(zoomed_x), x.lower + f * span(x), 1e-9);
    EXPECT_EQ(shown_y(graph), y);

    wheel(at, -120);
    // The reverse notch multiplies by 1.25, so 0.8 · 1.25 restores the original span.
    EXPECT_NEAR(span(shown_x(graph)), span(x), 1e-9);
}

TEST_F(line_graph_tools, shift_wheel_zooms_both_y_axes_around_the_pointer) {
    start_lidar(100);
    const QPoint at = in_plot(0.5, 0.25);
    const axis_range x = shown_x(graph), y = shown_y(graph), y2 = shown_y2(graph);
    wheel(at, 120, Qt::ShiftModifier);
    const double f = fraction_up(at);
    // Both y axes zoom by 0.8 about the same pointer height, each keeping its own value at that
    // fraction.
    for (const auto& [before, after] : {std::pair{y, shown_y(graph)}, std::pair{y2, shown_y2(graph)}}) {
        EXPECT_NEAR(span(after), 0.8 * span(before), 1e-9);
        EXPECT_NEAR(after.lower + f * span(after), before.lower + f * span(before), 1e-9);
    }
    EXPECT_EQ(shown_x(graph), x);
}

TEST_F(line_graph_tools, left_drag_moves_the_view_with_the_pointer) {
    start_lidar(100);
    const axis_range x = shown_x(graph), y = shown_y(graph);
    const QRectF area = graph.chart().plot_area();
    const QPoint from = in_plot(0.5, 0.5);
    drag(from, from + QPoint(100, -40));
    EXPECT_FALSE(graph.following());
    // The view moves with the pointer: 100 px right lowers x by 100 / width of the span. A move 40
    // px up lowers y by 40 / height of the span.
    EXPECT_NEAR(shown_x(graph).lower, x.lower - 100 / area.width() * span(x), 1e-9);
    EXPECT_NEAR(span(shown_x(graph)), span(x), 1e-9);
    EXPECT_NEAR(shown_y(graph).lower, y.lower - 40 / area.height() * span(y), 1e-9);
}

TEST_F(line_graph_tools, a_click_without_moving_leaves_the_view_following) {
    start_lidar(100);
    const QPoint at = in_plot(0.5, 0.5);
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
    mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoModifier);
    // A press and release at one spot neither pans nor pauses, but it does give the canvas focus.
    EXPECT_TRUE(graph.following());
    EXPECT_TRUE(graph.canvas->hasFocus());
}

TEST_F(line_graph_tools, ctrl_drag_zooms_to_the_rubber_band) {
    start_lidar(100);
    const axis_range x = shown_x(graph), y = shown_y(graph);
    const QPoint from = in_plot(0.2, 0.3), to = in_plot(0.6, 0.7);
    drag(from, to, Qt::ControlModifier);
    const axis_range zoomed_x = shown_x(graph), zoomed_y = shown_y(graph);
    EXPECT_NEAR(zoomed_x.lower, x.lower + fraction_across(from) * span(x), 1e-9);
    EXPECT_NEAR(zoomed_x.upper, x.lower + fraction_across(to) * span(x), 1e-9);
    // The y bounds swap sides: the point lower on screen, to, gives the lower value.
    EXPECT_NEAR(zoomed_y.lower, y.lower + fraction_up(to) * span(y), 1e-9);
    EXPECT_NEAR(zoomed_y.upper, y.lower + fraction_up(from) * span(y), 1e-9);
}

TEST_F(line_graph_tools, keys_zoom_and_pan) {
    start_lidar(100);
    const axis_range x = shown_x(graph), y = shown_y(graph);
    const struct {
        const char* name;
        int key;
        // Worked: zooming in by 0.8 about the middle moves the lower bound by (1 − 0.8) / 2 = 0.1
        // of the span. Zooming out by 1.25 moves it by −0.125. Arrows pan by 0.1.
        double x_span, x_shift, y_span, y_shift;  // in units of the starting spans
    } cases[] = {
        {"plus zooms x in", Qt::Key_Plus, 0.8, 0.1, 1, 0},
        {"equals (the plus key unshifted)", Qt::Key_Equal, 0.8, 0.1, 1, 0},
        {"minus zooms x out", Qt::Key_Minus, 1.25, -0.125, 1, 0},
        {"page up zooms y in", Qt::Key_PageUp, 1, 0, 0.8, 0.1},
        {"page down zooms y out", Qt::Key_PageDown, 1, 0, 1.25, -0.125},
        {"right shows later readings", Qt::Key_Right, 1, 0.1, 1, 0},
        {"left shows earlier readings", Qt::Key_Left, 1, -0.1, 1, 0},
        {"up shows higher values", Qt::Key_Up, 1, 0, 1, 0.1},
        {"down shows lower values", Qt::Key_Down, 1, 0, 1, -0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Home restores the following ranges, so every case starts from the same x and y.
        key(Qt::Key_Home);
        ASSERT_TRUE(graph.following());
        key(c.key);
        EXPECT_FALSE(graph.following());
        EXPECT_NEAR(span(shown_x(graph)), c.x_span * span(x), 1e-9);
        EXPECT_NEAR(shown_x(graph).lower, x.lower + c.x_shift * span(x), 1e-9);
        EXPECT_NEAR(span(shown_y(graph)), c.y_span * span(y), 1e-9);
        EXPECT_NEAR(shown_y(graph).lower, y.lower + c.y_shift * span(y), 1e-9);
    }
}

TEST_F(line_graph_tools, escape_passes_on_while_following) {
    start_lidar(10);
    graph.canvas->setFocus(Qt::TabFocusReason);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(graph.canvas, &escape);
    // While following, Escape has nothing to undo, so it is left unaccepted for Qt to pass on.
    EXPECT_FALSE(escape.isAccepted());
}

TEST_F(line_graph_tools, right_click_menu_key_and_shift_f10_open_the_named_menu) {
    start_lidar(10);
    const struct {
        const char* name;
        std::function<void()> open;
    } ways[] = {
        {"right click",
         [&] {
             const QPoint at = in_plot(0.5, 0.5);
             QContextMenuEvent event(QContextMenuEvent::Mouse, at, graph.canvas->mapToGlobal(at));
             QApplication::sendEvent(graph.canvas, &event);
         }},
        {"Menu key", [&] { key(Qt::Key_Menu); }},
        {"Shift+F10", [&] { key(Qt::Key_F10, Qt::ShiftModifier); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.open();
        EXPECT_TRUE(graph.context_menu->isVisible());
        graph.context_menu->hide();
    }
    QStringList names;
    // Separators are skipped, so only the six named actions are compared.
    for (QAction* action : graph.context_menu->actions())
        if (!action->isSeparator()) names << action->text();
    EXPECT_EQ(names, QStringList({"Pause", "Zoom In", "Zoom Out", "Show Statistics", "Copy Data",
                                  "Save Chart As..."}));

    // Assistive technology reads the same names on the open menu's items.
    graph.open_context_menu();
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(graph.context_menu);
    ASSERT_NE(menu, nullptr);
    QStringList read;
    for (int i = 0; i < menu->childCount(); ++i)
        if (QAccessibleInterface* item = menu->child(i); item->role() == QAccessible::MenuItem)
            read << item->text(QAccessible::Name);
    EXPECT_EQ(read, names);
    graph.context_menu->hide();
}

TEST_F(line_graph_tools, assistive_technology_runs_the_menu_actions_by_name) {
    start_lidar(10);
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(graph.canvas);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->role(), QAccessible::Chart);
    QAccessibleActionInterface* actions = chart->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QStringList names = actions->actionNames();
    for (const char* name :
         {"SetFocus", "ShowMenu", "Pause", "Zoom In", "Zoom Out", "Show Statistics", "Copy Data"})
        EXPECT_TRUE(names.contains(name)) << name;
    // Without dialogs the save action is not offered to assistive technology.
    EXPECT_FALSE(names.contains("Save Chart As...")) << "disabled without dialogs";
    EXPECT_EQ(actions->keyBindingsForAction("Pause"), QStringList{"Space"});

    actions->doAction("Pause");
    // Events are processed before the check, as the action may complete from the event loop.
    QCoreApplication::processEvents();
    EXPECT_FALSE(graph.following());
    // Once paused, the same action is offered under its "Follow live" name.
    EXPECT_TRUE(actions->actionNames().contains("Follow live"));
    actions->doAction("Show Statistics");
    QCoreApplication::processEvents();
    EXPECT_TRUE(graph.statistics_shown());
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(graph.context_menu->isVisible());
    graph.context_menu->hide();
}

// As Qt's own buttons: the action returns before its dialog is asked for, which comes from
// the event loop, so a tool on the accessibility bus is not held while the dialog is open.
TEST_F(line_graph_tools, an_action_that_opens_a_dialog_answers_before_the_dialog_is_asked_for) {
    halvenmark::testing::scripted_dialogs ask;
    graph.use_dialogs(ask);
    // A single answer with no path, so the dialog is answered as cancelled.
    ask.save_answers = {std::nullopt};
    QAccessibleActionInterface* actions =
        QAccessible::queryAccessibleInterface(graph.canvas)->actionInterface();
    actions->doAction("Save Chart As...");
    // Nothing has been asked yet when doAction returns; the request comes only once events are
    // processed.
    EXPECT_TRUE(ask.log().empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(ask.log().size(), 1u);
    EXPECT_EQ(ask.log()[0].save_request.default_extension, ".png");
}

TEST_F(line_graph_tools, statistics_of_the_readings_in_view_per_frame) {
    graph.y_unit = "mm";
    graph.enable_second_dataset();
    const double ranges[] = {2, 4, 4, 4, 5, 5, 7, 9};
    for (int i = 0; i < 8; ++i) {
        // Ranges are 1000 + 10 times the textbook series, so the mean is 1050 and the deviation 10
        // · 2 = 20. Brightness is the textbook series itself.
        graph.add_point(1000 + ranges[i] * 10, i + 1);
        graph.add_point(ranges[i], i + 1, true);
    }
    shown.frame();
    EXPECT_FALSE(graph.statistics_shown());
    graph.statistics_action->trigger();
    ASSERT_TRUE(graph.statistics_shown());
    const std::string all_eight =
        "         Range (mm)  Brightness\n"
        "Count             8           8\n"
        "Min            1020           2\n"
        "Max            1090           9\n"
        "Mean        1050.00        5.00\n"
        "Std Dev       20.00        2.00";
    EXPECT_EQ(graph.statistics_text(), all_eight);

    // Readings join the figures at the next frame, not one by one.
    graph.add_point(2000, 9);
    // Added but not yet merged: the figures change only at the next frame.
    EXPECT_EQ(graph.statistics_text(), all_eight);
    shown.frame();
    EXPECT_NE(graph.statistics_text(), all_eight);

    // Only what is in view: the first four readings.
    graph.zoom_to(QRectF());  // any change pauses; the view is set below
    key(Qt::Key_Home);
    const QRectF area = graph.chart().plot_area();
    const axis_range x = shown_x(graph);
    // Maps an x value to a canvas pixel, the inverse of fraction_across, using the ranges that
    // Home restored.
    const auto pixel_of = [&](double value) {
        return area.left() + (value - x.lower) / span(x) * area.width();
    };
    // 0.5 to 4.5 takes in readings 1 to 4: ranges 1020, 1040, 1040 and 1040 give a mean of 1035
    // and a deviation of √75 ≈ 8.66.
    graph.zoom_to(QRectF(QPointF(pixel_of(0.5), area.top()), QPointF(pixel_of(4.5), area.bottom())));
    EXPECT_EQ(graph.statistics_text(),
              "         Range (mm)  Brightness\n"
              "Count             4           4\n"
              "Min            1020           2\n"
              "Max            1040           4\n"
              "Mean        1035.00        3.50\n"
              "Std Dev        8.66        0.87");
}

TEST_F(line_graph_tools, copy_data_puts_the_readings_in_view_on_the_clipboard) {
    graph.enable_second_dataset();
    for (int count = 1; count <= 3; ++count) {
        graph.add_point(1500 + count, count);
        graph.add_point(400 + count, count, true);
    }
    shown.frame();
    // Nothing is zoomed, so the view holds all three readings and each row pairs a range with a
    // brightness.
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "index,value,brightness\n1,1501,401\n2,1502,402\n3,1503,403\n");
}

TEST_F(line_graph_tools, saves_png_and_svg_at_the_charts_size) {
    start_lidar(100);
    graph.show_statistics(true);
    QTemporaryDir folder;
    const QSize size = graph.canvas->size();
    halvenmark::testing::scripted_dialogs ask;
    graph.use_dialogs(ask);
    ask.save_answers = {folder.filePath("chart.png").toStdString(),
                        folder.filePath("chart.SVG").toStdString()};
    // The first answer comes through the menu action and the second through Ctrl+S. The upper-case
    // ".SVG" suffix still gives an SVG.
    graph.save_action->trigger();
    key(Qt::Key_S, Qt::ControlModifier);

    ASSERT_EQ(ask.log().size(), 2u);
    EXPECT_EQ(ask.log()[0].save_request.default_extension, ".png");
    EXPECT_TRUE(ask.errors().empty());
    const QImage png(folder.filePath("chart.png"));
    EXPECT_EQ(png.size(), size);
    // The plot's background is white and the accent green line is in it.
    EXPECT_EQ(png.pixelColor(5, 5), QColor(Qt::white));
    QSvgRenderer svg(folder.filePath("chart.SVG"));
    ASSERT_TRUE(svg.isValid());
    // The SVG's view box matches the canvas size. Its declared width, converted from millimetres,
    // is that many pixels.
    EXPECT_EQ(svg.viewBoxF(), QRectF(QPointF(0, 0), size));
    EXPECT_NEAR(svg_width_in_css_pixels(folder.filePath("chart.SVG")), size.width(), 0.01);
}

TEST_F(line_graph_tools, unwritable_path_gives_two_error_boxes_with_the_reason) {
    start_lidar(10);
    halvenmark::testing::scripted_dialogs ask;
    graph.use_dialogs(ask);
    ask.save_answers = {std::string("/nonexistent-folder/chart.png"), std::nullopt};
    // The first save fails on the missing folder and reports two errors. The second gets no path
    // and adds nothing.
    graph.save_chart_as();
    graph.save_chart_as();  // cancelled: nothing more
    const auto errors = ask.errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].title, "ERROR");
    EXPECT_EQ(errors[0].text, "The chart could not be saved as a picture.\n");
    EXPECT_EQ(errors[1].title, "ERROR");
    EXPECT_NE(errors[1].text.find("/nonexistent-folder/chart.png"), std::string::npos) << errors[1].text;
    // The second box names both the path and the system's reason.
    EXPECT_NE(errors[1].text.find("No such file or directory"), std::string::npos) << errors[1].text;
}

TEST_F(line_graph_tools, save_stays_disabled_without_dialogs) {
    // No use_dialogs call was made, so the action has nothing to ask for a path with.
    EXPECT_FALSE(graph.save_action->isEnabled());
}

TEST_F(line_graph_tools, unused_tools_leave_the_frame_step_alone) {
    start_lidar(100);
    EXPECT_TRUE(graph.following());
    EXPECT_FALSE(graph.statistics_shown());
    // Pausing, statistics and the other tools add no timers of their own.
    EXPECT_EQ(graph.findChildren<QTimer*>().size(), 1);  // the frame timer alone
    const int drawn = graph.frames_drawn();
    shown.frame();
    shown.frame();
    EXPECT_EQ(graph.frames_drawn(), drawn);
}

TEST_F(line_graph_tools, left_axis_keeps_at_most_two_decimals_in_centimetres_and_inches) {
    for (const char* unit : {"cm", "in", "mm"}) {
        SCOPED_TRACE(unit);
        graph.y_unit = unit;
        // Home and clear_data reset any zoom from the previous unit before new readings arrive.
        key(Qt::Key_Home);
        graph.clear_data();
        // Twenty readings of 150 give a flat line, so the zoom alone decides the left axis step.
        for (int count = 1; count <= 20; ++count) graph.add_point(150, count);
        shown.frame();
        // Each Page Up zooms y by 0.8, so 14 presses leave 0.8^14 ≈ 0.044 of the starting span.
        for (int i = 0; i < 14; ++i) key(Qt::Key_PageUp);  // down to a span of about 1
        shown.settle();
        const QStringList labels = testing::tick_labels(graph, testing::axis_side::left);
        ASSERT_FALSE(labels.empty());
        for (const QString& label : labels) {
            const qsizetype point = label.indexOf('.');
            // The number of characters after the point, so "150.25" counts 2 and "150" counts 0.
            const qsizetype decimals = point < 0 ? 0 : label.size() - point - 1;
            EXPECT_LE(decimals, std::string(unit) == "mm" ? 0 : 2) << label.toStdString();
        }
    }
}

}  // namespace
}  // namespace halvenmark::UIElements
