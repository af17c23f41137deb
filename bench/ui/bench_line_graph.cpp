// Times the graph's frame step with drawing included: 1000 points in each series, at the
// size the graph has in the window's default 1250 by 950, new points every frame as a busy
// sensor gives them. Prints milliseconds per frame.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <cstdio>

#include "element_line_graph.h"

using halvenmark::UIElements::line_graph;

namespace {

// The graph's cell in the default window: the full width less its 50 pixel right margin,
// about half of the window's height.
constexpr int graph_width = 1200;
constexpr int graph_height = 460;

void add_reading(line_graph& graph, int count) {
    graph.add_point(1500 + 300 * std::sin(count * 0.05), count);
    graph.add_point(400 + 100 * std::cos(count * 0.03), count, true);
}

struct frame_cost {
    double step_ms = 0;    // merging, series replacement, axes and legend
    double render_ms = 0;  // drawing the chart into an image
    double total() const { return step_ms + render_ms; }
};

frame_cost time_frames(line_graph& graph, QImage& target, int frames, int& count, int readings_per_frame) {
    QElapsedTimer clock;
    qint64 step_ns = 0, render_ns = 0;
    for (int frame = 0; frame < frames; ++frame) {
        for (int i = 0; i < readings_per_frame; ++i) add_reading(graph, ++count);
        clock.start();
        graph.update_plot();
        step_ns += clock.nsecsElapsed();
        clock.start();
        QPainter painter(&target);
        graph.render(&painter);
        render_ns += clock.nsecsElapsed();
    }
    return {step_ns / 1e6 / frames, render_ns / 1e6 / frames};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QWidget host;
    host.resize(graph_width, graph_height);
    line_graph graph(&host, {.sticky = "NSEW"});
    graph.ani->stop();
    graph.x_axis_text = "Number of Range Readings";
    graph.enable_second_dataset();
    host.show();
    QApplication::processEvents();

    int count = 0;
    for (int i = 0; i < 1000; ++i) add_reading(graph, ++count);
    QImage target(graph.size(), QImage::Format_ARGB32_Premultiplied);
    time_frames(graph, target, 5, count, 6);  // warm-up

    constexpr int frames = 200;
    // A 300 ms frame gathers about six readings of a sensor read every 50 ms.
    const frame_cost busy = time_frames(graph, target, frames, count, 6);
    const frame_cost idle = time_frames(graph, target, frames, count, 0);
    std::printf("line_graph frame step with drawing, %dx%d, 1000 points per series:\n", graph.width(),
                graph.height());
    std::printf("  new readings every frame: %.3f ms per frame (step %.3f + drawing %.3f)\n", busy.total(),
                busy.step_ms, busy.render_ms);
    std::printf("  no new readings: step %.3f ms (redraw skipped); a forced paint would cost %.3f ms\n",
                idle.step_ms, idle.render_ms);
    std::printf("  frames drawn: %d\n", graph.frames_drawn());
    return 0;
}
