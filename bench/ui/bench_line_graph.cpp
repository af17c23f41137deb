// Times the graph's frame step with drawing included: 1000 points in each series, at the
// size the graph has in the window's default 1250 by 950, new points every frame as a busy
// sensor gives them, following live and then with the statistics overlay on; then the chart
// alone with a million readings in view, as a recorded history gives it. Prints milliseconds
// per frame, of the wall clock and of the thread's processor time (the second holds still
// while other programs share the machine), and the memory allocations a frame makes.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "cpu_time.h"
#include "element_line_graph.h"

using halvenmark::UIElements::chart_series;
using halvenmark::UIElements::line_graph;
using halvenmark::UIElements::line_graph_chart;

namespace {

std::atomic<long long> allocations{0};

}  // namespace

// Every allocation of the program is counted, so a frame's share can be printed.
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    double step_ms = 0;    // merging, series replacement, axes, legend and overlay
    double render_ms = 0;  // drawing the chart into an image
    double cpu_ms = 0;     // processor time of both
    double allocations = 0;
    double total() const { return step_ms + render_ms; }
};

frame_cost time_frames(line_graph& graph, QImage& target, int frames, int& count, int readings_per_frame) {
    QElapsedTimer clock;
    qint64 step_ns = 0, render_ns = 0;
    const double cpu_start = halvenmark::bench::thread_cpu_seconds() * 1e9;
    const long long allocations_start = allocations;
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
    return {step_ns / 1e6 / frames, render_ns / 1e6 / frames,
            (halvenmark::bench::thread_cpu_seconds() * 1e9 - cpu_start) / 1e6 / frames,
            double(allocations - allocations_start) / frames};
}

void print_busy(const char* what, const frame_cost& cost) {
    std::printf(
        "  %s: %.3f ms per frame (step %.3f + drawing %.3f); processor time %.3f ms; %.1f allocations\n",
        what, cost.total(), cost.step_ms, cost.render_ms, cost.cpu_ms, cost.allocations);
}

// The chart alone with `count` readings in view, a frame each time the view moves by a reading:
// reducing the line to the plot's columns, then painting.
void time_history_frames(QSize size, int count) {
    std::vector<double> x(count), y(count);
    for (int i = 0; i < count; ++i) {
        x[i] = i + 1;
        y[i] = 1500 + 300 * std::sin(i * 1e-4) + 40 * std::sin(i * 0.7) + (i * 7919LL % 13);
    }
    line_graph_chart chart;
    chart.set_captions("Number of Range Readings", "Range");
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    constexpr int frames = 20;
    QElapsedTimer clock;
    qint64 prepare_ns = 0, paint_ns = 0;
    double cpu_start = 0;
    long long allocations_start = 0;
    for (int frame = -2; frame < frames; ++frame) {  // two frames of warm-up
        if (frame == 0) {
            prepare_ns = paint_ns = 0;
            cpu_start = halvenmark::bench::thread_cpu_seconds() * 1e9;
            allocations_start = allocations;
        }
        clock.start();
        chart.set_ranges({frame - 9.0, count + frame + 10.0}, {1000, 2000}, {0, 1}, 0);
        chart.prepare(size, chart_series{x, y}, {});
        prepare_ns += clock.nsecsElapsed();
        clock.start();
        QPainter painter(&target);
        chart.paint(painter);
        painter.end();
        paint_ns += clock.nsecsElapsed();
    }
    std::printf("chart alone, %dx%d, %d readings in view, the view moving every frame:\n", size.width(),
                size.height(), count);
    std::printf(
        "  %.3f ms per frame (reduction and layout %.3f + painting %.3f); processor time %.3f ms; "
        "%.1f allocations\n",
        (prepare_ns + paint_ns) / 1e6 / frames, prepare_ns / 1e6 / frames, paint_ns / 1e6 / frames,
        (halvenmark::bench::thread_cpu_seconds() * 1e9 - cpu_start) / 1e6 / frames,
        double(allocations - allocations_start) / frames);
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
    print_busy("new readings every frame", busy);
    std::printf("  no new readings: step %.3f ms (redraw skipped); a forced paint would cost %.3f ms\n",
                idle.step_ms, idle.render_ms);
    graph.show_statistics(true);
    const frame_cost with_statistics = time_frames(graph, target, frames, count, 6);
    print_busy("the same with the statistics overlay on", with_statistics);
    std::printf("  frames drawn: %d\n", graph.frames_drawn());
    time_history_frames(QSize(graph_width, graph_height), 1'000'000);
    return 0;
}
