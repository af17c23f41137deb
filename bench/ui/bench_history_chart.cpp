// A recorded session on the window's chart, as "History..." shows it: the session listed and
// opened through the journal's library, shown on a line_graph of the window's size and
// painted, then zoomed in by halves down to about a second, panned with the arrow keys' step
// at a few depths, and zoomed out again, each frame painted. Prints the milliseconds of each
// (the wall clock, and the thread's processor time, which other load does not change) and the
// memory the view added: the process's own and the pages of the journal it maps. A session
// whose summaries are missing has them built by its first view, inside the first frame.
// Figures only; nothing is asserted. The last line holds the figures as name=value for scripts.
//
// Usage: bench_history_chart JOURNAL SESSION
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "connected_sensor.h"
#include "cpu_time.h"
#include "element_line_graph.h"
#include "journal_history_library.h"
#include "line_graph_canvas.h"

namespace {

using namespace halvenmark;
using UIElements::line_graph;

// The graph's cell in the window at its default size, as the repaint benchmark has it.
constexpr int graph_width = 1200;
constexpr int graph_height = 460;
constexpr double arrow_pan = 0.1;  // of the view's span, as an arrow key pans
constexpr int pans = 10;

struct memory {
    double own_mib = 0;      // heap and stacks
    double journal_mib = 0;  // the journal's pages mapped into the process
};

memory resident(const std::string& journal) {
    memory m;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("RssAnon:", 0) == 0) m.own_mib = std::atof(line.c_str() + 8) / 1024;
    // The mappings of the journal's file (and of its shared memory beside it) and their pages.
    std::ifstream maps("/proc/self/smaps");
    bool ours = false;
    for (std::string line; std::getline(maps, line);) {
        if (line.rfind("Rss:", 0) == 0) {
            if (ours) m.journal_mib += std::atof(line.c_str() + 4) / 1024;
        } else if (const std::size_t space = line.find(' ');
                   space != std::string::npos && space > 0 && line[space - 1] != ':') {
            // A mapping's first line (its addresses, then its file), not one of its fields.
            const std::size_t slash = line.find('/');
            ours = slash != std::string::npos && line.compare(slash, journal.size(), journal) == 0;
        }
    }
    return m;
}

// Counts the canvas's paints, to show that each timed frame was drawn.
class paint_counter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

struct frame {
    double wall_ms;
    double cpu_ms;
    double paint_ms;  // of the wall time, the painting
};

// One change of view and the frame it draws, painted at once as the window paints it.
template <typename Change>
frame timed_frame(line_graph& graph, Change change) {
    QElapsedTimer clock;
    const double cpu = bench::thread_cpu_seconds() * 1e3;
    clock.start();
    change();
    const qint64 changed_ns = clock.nsecsElapsed();
    graph.canvas->repaint();
    const qint64 total_ns = clock.nsecsElapsed();
    return {static_cast<double>(total_ns) / 1e6, bench::thread_cpu_seconds() * 1e3 - cpu,
            static_cast<double>(total_ns - changed_ns) / 1e6};
}

double span_of(const line_graph& graph) {
    const UIElements::axis_range& x = graph.chart().x_axis().range();
    return x.upper - x.lower;
}

struct frames {
    std::vector<double> wall_ms;
    void add(const frame& f) { wall_ms.push_back(f.wall_ms); }
    double slowest() const { return wall_ms.empty() ? 0 : *std::max_element(wall_ms.begin(), wall_ms.end()); }
    double median() const {
        if (wall_ms.empty()) return 0;
        std::vector<double> sorted = wall_ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

void print_frame(const char* what, const frame& f, const line_graph& graph,
                 const UIElements::chart_history& h) {
    std::printf("%-32s %7.2f ms (%7.2f ms CPU; painting %6.2f), %10.4g s in view, %6zu buckets\n", what,
                f.wall_ms, f.cpu_ms, f.paint_ms, span_of(graph), h.range_line().size());
}

// Arrow-key pans towards later readings at the depth the graph is at.
void pan_here(line_graph& graph, const UIElements::chart_history& h, int depth, frames& all) {
    frames here;
    for (int i = 0; i < pans; ++i) {
        const frame f = timed_frame(graph, [&] { graph.pan(arrow_pan, 0); });
        here.add(f);
        all.add(f);
    }
    std::printf(
        "%d pans at depth %-2d (%10.4g s in view):   %8.2f ms median, %8.2f ms slowest, %zu buckets\n", pans,
        depth, span_of(graph), here.median(), here.slowest(), h.range_line().size());
}

int run(const std::string& path, int64_t session) {
    const std::string journal = std::filesystem::canonical(path).string();
    QWidget host;
    host.resize(graph_width, graph_height);
    line_graph graph(&host, {.sticky = "NSEW"});
    graph.ani->stop();
    paint_counter counter;
    graph.canvas->installEventFilter(&counter);
    host.show();
    QApplication::processEvents();
    graph.canvas->repaint();  // the live chart's first paint, before anything is measured
    const memory before = resident(journal);

    connected_sensor sensor;
    journal_history_library library(journal, sensor, [] { return display_unit::millimetres; });
    QElapsedTimer clock;
    clock.start();
    const choice_request listed = library.sessions();
    const double list_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    std::size_t row = 0;
    while (row < listed.rows.size() && listed.rows[row].at(0) != std::to_string(session)) ++row;
    if (row == listed.rows.size()) {
        std::fprintf(stderr, "no session %lld in %s\n", static_cast<long long>(session), journal.c_str());
        return 1;
    }
    const UIElements::chart_history* shown = nullptr;
    double open_ms = 0, show_ms = 0;
    const int paints_before = counter.paints;
    const frame first = timed_frame(graph, [&] {
        clock.start();
        std::unique_ptr<UIElements::chart_history> history = library.open(row);
        open_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        shown = history.get();
        clock.start();
        graph.show_history(std::move(history));
        show_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    });
    const UIElements::chart_history& history = *shown;
    std::printf("chart %dx%d; listing the journal's sessions: %.2f ms\n", graph.canvas->width(),
                graph.canvas->height(), list_ms);
    std::printf(
        "first frame of the whole session: %.2f ms (%.2f ms CPU): opening %.2f, reading and laying out %.2f, "
        "painting %.2f; %zu buckets drawn\n",
        first.wall_ms, first.cpu_ms, open_ms, show_ms, first.wall_ms - open_ms - show_ms,
        history.range_line().size());

    frames zooms, all_pans;
    int depth = 0;
    const int mid_depth_at = 3;
    while (span_of(graph) > 1.5) {
        const frame f = timed_frame(graph, [&] { graph.zoom(0.5, false); });
        zooms.add(f);
        char what[48];
        std::snprintf(what, sizeof what, "zoom in x2, step %d", ++depth);
        print_frame(what, f, graph, history);
        if (depth == mid_depth_at) pan_here(graph, history, depth, all_pans);
    }
    const int deepest = depth;
    pan_here(graph, history, depth, all_pans);
    while (depth > 0) {
        const frame f = timed_frame(graph, [&] { graph.zoom(2, false); });
        zooms.add(f);
        char what[48];
        std::snprintf(what, sizeof what, "zoom out x2, back to depth %d", --depth);
        print_frame(what, f, graph, history);
        if (depth == deepest / 2) pan_here(graph, history, depth, all_pans);
    }
    const int painted = counter.paints - paints_before;
    const memory after = resident(journal);
    std::printf(
        "zoom frames: %zu, %.2f ms median, %.2f ms slowest; pan frames: %zu, %.2f ms median, %.2f ms "
        "slowest; %d frames painted\n",
        zooms.wall_ms.size(), zooms.median(), zooms.slowest(), all_pans.wall_ms.size(), all_pans.median(),
        all_pans.slowest(), painted);
    std::printf("memory the view added: %.1f MiB of its own, %.1f MiB of the journal mapped\n",
                after.own_mib - before.own_mib, after.journal_mib - before.journal_mib);
    std::printf(
        "figures first_ms=%.1f first_open_ms=%.1f first_show_ms=%.1f zoom_median_ms=%.1f zoom_max_ms=%.1f "
        "pan_median_ms=%.1f pan_max_ms=%.1f own_mib=%.1f mapped_mib=%.1f\n",
        first.wall_ms, open_ms, show_ms, zooms.median(), zooms.slowest(), all_pans.median(),
        all_pans.slowest(), after.own_mib - before.own_mib, after.journal_mib - before.journal_mib);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_history_chart JOURNAL SESSION\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    try {
        return run(argv[1], std::atoll(argv[2]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
