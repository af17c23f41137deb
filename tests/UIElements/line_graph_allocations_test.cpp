// What a frame of the chart allocates, counted over every allocation of this test binary: a
// frame whose axes keep their ticks lays out no label, and neither preparing nor painting a
// frame allocates anything for each point, however many readings are in view.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <atomic>
#include <cmath>
#include <cstddef>

#include "line_graph_chart.h"

namespace {

std::atomic<long long> allocations{0};

}  // namespace

// Every allocation of the binary, those of Qt's libraries included (their strings and lists
// take memory from malloc, not from operator new), passes through these on its way to the C
// library's own.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void free(void* p) noexcept { __libc_free(p); }
}

namespace halvenmark::UIElements {
namespace {

constexpr QSize chart_size(1200, 460);

// What one frame allocated in each of its parts.
struct frame_allocations {
    long long set_ranges = 0, prepare = 0, paint = 0;
};

// A chart showing `count` readings, its view moved on by a reading each frame as a live
// history moves it, on a painter that stays open as a widget's paints do.
class history_frames {
public:
    explicit history_frames(int count)
        : x_(count), y_(count), image_(chart_size, QImage::Format_ARGB32_Premultiplied) {
        for (int i = 0; i < count; ++i) {
            x_[i] = i + 1;
            y_[i] = 1500 + 300 * std::sin(i * 1e-3) + 40 * std::sin(i * 0.7);
        }
        chart_.set_captions("Number of Range Readings", "Range");
        chart_.set_marker_x(-10);
        for (int i = 0; i < 3; ++i) frame();  // the labels, buffers and caches of the first frames
    }

    frame_allocations frame() {
        frame_allocations a;
        const double shift = frames_++ * 0.5;
        long long before = allocations;
        chart_.set_ranges({shift - 9, x_.size() + shift + 10}, {1000, 2000}, {0, 1}, 0);
        a.set_ranges = allocations - before;
        before = allocations;
        const QRegion changed = chart_.prepare(chart_size, {x_, y_}, {});
        a.prepare = allocations - before;
        before = allocations;
        QPainter painter(&image_);
        const long long painter_made = allocations - before;
        chart_.paint(painter, changed.boundingRect());
        a.paint = allocations - before - painter_made;
        return a;
    }

private:
    std::vector<double> x_, y_;
    QImage image_;
    line_graph_chart chart_;
    int frames_ = 0;
};

// What is left is Qt's own and the same in every frame: preparing, the region it gives back;
// painting, the painter's state saved twice and the clip of the lines. The chart's pens,
// labels, captions and buffers are made once.
TEST(line_graph_chart_allocations, a_frame_allocates_nothing_per_point_and_lays_out_no_unchanged_label) {
    history_frames thousand(1000), million(1'000'000);
    const frame_allocations first = thousand.frame();
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        const frame_allocations few = thousand.frame(), many = million.frame();
        EXPECT_EQ(few.set_ranges, 0) << "labels laid out again";
        EXPECT_EQ(many.set_ranges, 0) << "labels laid out again";
        EXPECT_EQ(many.prepare, few.prepare);
        EXPECT_EQ(many.paint, few.paint);
        EXPECT_EQ(few.prepare, first.prepare);
        EXPECT_EQ(few.paint, first.paint);
        EXPECT_LE(few.prepare, 5);
        EXPECT_LE(few.paint, 5);
    }
}

}  // namespace
}  // namespace halvenmark::UIElements
