// The chart as a picture without a window: it repaints only what changed, paints on an image
// or an SVG generator at any size, and an SVG keeps at most two points of a line per pixel
// column however many readings it shows.
#include "line_graph_chart.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QtSvg/QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <functional>

namespace halvenmark::UIElements {
namespace {

constexpr QSize chart_size(900, 400);

struct readings {
    std::vector<double> x, y;
    explicit readings(int count, double wave = 0.05) {
        for (int i = 1; i <= count; ++i) {
            x.push_back(i);
            y.push_back(1500 + 300 * std::sin(i * wave) + i % 3);
        }
    }
    chart_series series() const { return {x, y}; }
};

void show(line_graph_chart& chart, const readings& r) {
    chart.set_captions("Number of Range Readings", "Range");
    chart.set_ranges(shared_x_range(r.x, {}), primary_y_range(r.y), {0, 1}, 0);
    chart.set_marker_x(-10);
}

TEST(line_graph_chart, repaints_only_what_changed) {
    line_graph_chart chart;
    readings r(200);
    show(chart, r);
    EXPECT_EQ(chart.prepare(chart_size, r.series(), {}), QRegion(QRect(QPoint(0, 0), chart_size)));
    EXPECT_TRUE(chart.prepare(chart_size, r.series(), {}).isEmpty()) << "nothing changed";

    // A reading within the same ranges changes the plot alone.
    r.y[100] += 5;
    const QRect plot = chart.plot_area().toAlignedRect().adjusted(-1, -1, 1, 1);
    EXPECT_EQ(chart.prepare(chart_size, r.series(), {}), QRegion(plot));

    // A new left range moves the left labels, not the bottom ones.
    chart.set_ranges(chart.x_axis().range(), {1000, 2000}, {0, 1}, 0);
    const QRegion moved = chart.prepare(chart_size, r.series(), {});
    EXPECT_TRUE(moved.contains(plot));
    EXPECT_TRUE(moved.intersects(chart.left_axis().label_boxes().front().toAlignedRect()));
    const std::vector<QRectF>& bottom_labels = chart.x_axis().label_boxes();
    EXPECT_FALSE(moved.intersects(bottom_labels[bottom_labels.size() / 2].toAlignedRect()));
}

// A short chart leaves its side captions less room than they need: they are cut, never drawn
// past the plot.
TEST(line_graph_chart, captions_longer_than_the_plot_are_cut) {
    line_graph_chart chart;
    readings r(100);
    show(chart, r);
    chart.show_right_axis(true);
    chart.prepare(QSize(880, 150), r.series(), r.series());
    const QString left = chart.drawn_caption(chart_axis::side::left),
                  right = chart.drawn_caption(chart_axis::side::right);
    EXPECT_TRUE(left.startsWith("Ra") && left.endsWith("...")) << left.toStdString();
    EXPECT_TRUE(right.startsWith("Br") && right.endsWith("...")) << right.toStdString();
    EXPECT_EQ(chart.drawn_caption(chart_axis::side::bottom), "Number of Range Readings");
    chart.prepare(QSize(880, 400), r.series(), r.series());
    EXPECT_EQ(chart.drawn_caption(chart_axis::side::left), "Range");
    EXPECT_EQ(chart.drawn_caption(chart_axis::side::right), "Brightness");
}

QImage painted(const line_graph_chart& chart) {
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    chart.paint(painter);
    return image;
}

// The screen keeps what it showed and repaints only the parts prepare() names: after any
// sequence of frames it must show what a whole new picture shows.
TEST(line_graph_chart, repainting_the_changed_parts_leaves_the_whole_picture) {
    line_graph_chart chart;
    readings r(50);
    show(chart, r);
    const auto frame = [&](QImage& screen) {
        chart.set_ranges(shared_x_range(r.x, {}), primary_y_range(r.y), {0, 1}, 0);
        const QRegion changed = chart.prepare(chart_size, r.series(), {});
        QPainter painter(&screen);
        painter.setClipRegion(changed);
        chart.paint(painter, changed.boundingRect());
    };
    QImage screen(chart_size, QImage::Format_ARGB32_Premultiplied);
    frame(screen);
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"readings join", [&] { r = readings(80); }},
        {"a new high reading widens the left axis", [&] { r.y.back() = 4000; }},
        {"the legend", [&] { chart.show_legend(true); }},
        {"statistics", [&] { chart.show_statistics("Count  80\nMin  1200"); }},
        {"more readings, the statistics follow",
         [&] {
             r = readings(85);
             chart.show_statistics("Count  85\nMin  1200");
         }},
        {"the marker", [&] { chart.set_marker_x(20); }},
        {"a new x caption", [&] { chart.set_captions("Range (Millimeters)", "Range"); }},
        {"statistics off", [&] { chart.show_statistics(""); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        frame(screen);
        EXPECT_EQ(screen, painted(chart));
    }
}

TEST(line_graph_chart, paints_on_an_image_at_any_size) {
    line_graph_chart chart;
    readings r(300);
    show(chart, r);
    for (QSize size : {QSize(640, 300), QSize(1600, 900)}) {
        SCOPED_TRACE(size.width());
        chart.prepare(size, r.series(), {});
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        chart.paint(painter);
        painter.end();
        EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
        int green = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) green += image.pixelColor(x, y) == QColor("#559656");
        EXPECT_GT(green, size.width());
    }
}

// The pixels of `colour` in one column (or one row) of a picture, within [from, to).
int in_column(const QImage& image, int x, int from, int to, const QColor& colour) {
    int n = 0;
    for (int y = from; y < to; ++y) n += image.pixelColor(x, y) == colour;
    return n;
}
int in_row(const QImage& image, int y, int from, int to, const QColor& colour) {
    int n = 0;
    for (int x = from; x < to; ++x) n += image.pixelColor(x, y) == colour;
    return n;
}
// The topmost row inside `box` that holds a pixel of `colour`, -1 for none.
int first_row_of(const QImage& image, const QRect& box, const QColor& colour) {
    for (int y = box.top(); y <= box.bottom(); ++y)
        if (in_row(image, y, box.left(), box.right() + 1, colour) > 0) return y;
    return -1;
}

// The primary line in accent green and the secondary in blue, both 2 pixels wide, the marker a
// red line of 1 pixel from the bottom to the top of the plot; the legend in the plot's upper
// left corner names the primary line first, also while the secondary line has no point.
TEST(line_graph_chart, lines_marker_and_legend_in_their_colours_and_widths) {
    const QColor green("#559656"), blue(Qt::blue), red(Qt::red);
    const std::vector<double> x{1, 100}, range{1500, 1500}, brightness{200, 200};
    for (const bool secondary_points : {true, false}) {
        SCOPED_TRACE(secondary_points ? "both lines" : "no secondary point yet");
        line_graph_chart chart;
        chart.set_captions("Number of Range Readings", "Range");
        chart.set_ranges({0, 101}, {1000, 2000}, {0, 800}, 0);
        chart.show_right_axis(secondary_points);
        chart.set_marker_x(50.5);
        chart.show_legend(true);
        chart.prepare(chart_size, {x, range},
                      secondary_points ? chart_series{x, brightness} : chart_series{});
        const QImage image = painted(chart);
        const QRect plot = chart.plot_area().toAlignedRect();
        // A column three quarters across, clear of the marker and the legend.
        const int column = plot.left() + plot.width() * 3 / 4;
        EXPECT_EQ(in_column(image, column, plot.top(), plot.bottom() + 1, green), 2);
        EXPECT_EQ(in_column(image, column, plot.top(), plot.bottom() + 1, blue), secondary_points ? 2 : 0);
        // The marker: one column of red across the whole height, but where the lines cross it.
        const int marker_row = plot.top() + plot.height() / 4;
        EXPECT_EQ(in_row(image, marker_row, plot.left(), plot.right() + 1, red), 1);
        int marker_column = plot.left();
        while (marker_column <= plot.right() && image.pixelColor(marker_column, marker_row) != red)
            ++marker_column;
        EXPECT_NEAR(marker_column, chart.x_axis().pixel_of(50.5), 1);
        EXPECT_GE(in_column(image, marker_column, plot.top(), plot.bottom() + 1, red),
                  plot.height() - 2 - (secondary_points ? 4 : 2));

        // The legend's squares: green above blue, near the plot's upper left corner.
        const QRect corner(plot.topLeft(), QSize(plot.width() / 4, plot.height() / 3));
        const int green_square = first_row_of(image, corner, green);
        const int blue_square = first_row_of(image, corner, blue);
        EXPECT_GE(green_square, plot.top());
        EXPECT_GT(blue_square, green_square);
        EXPECT_EQ(first_row_of(image, corner.translated(plot.width() / 2, 0), green), -1)
            << "no legend elsewhere in the plot's top";
    }
}

// A history too long to hold hands the chart summaries of buckets of readings: the line keeps the
// same extremes as from the readings themselves.
TEST(line_graph_chart, draws_buckets_as_the_readings_they_summarise) {
    readings r(100'000, 0.001);
    std::vector<value_bucket> buckets;
    for (std::size_t first = 0; first < r.x.size(); first += 100) {
        const auto [low, high] = std::minmax_element(r.y.begin() + first, r.y.begin() + first + 100);
        buckets.push_back({r.x[first + 50], *low, *high});
    }
    line_graph_chart from_readings, from_buckets;
    show(from_readings, r);
    show(from_buckets, r);
    from_readings.prepare(chart_size, r.series(), {});
    from_buckets.prepare(chart_size, {.buckets = buckets}, {});
    const auto extremes = [](const std::vector<chart_point>& points) {
        const auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                                     [](chart_point a, chart_point b) { return a.y < b.y; });
        return std::pair{low->y, high->y};
    };
    using line_id = line_graph_chart::line_id;
    EXPECT_EQ(extremes(from_buckets.drawn_points(line_id::primary)),
              extremes(from_readings.drawn_points(line_id::primary)));
    EXPECT_EQ(from_buckets.given_points(line_id::primary), buckets.size());
    EXPECT_LE(from_buckets.drawn_points(line_id::primary).size(),
              2 * static_cast<std::size_t>(std::ceil(from_buckets.plot_area().width())));
}

// The points of every polyline and line element of an SVG document.
int svg_line_points(const QByteArray& svg) {
    static const QRegularExpression points(R"(points="([^"]*)\")");
    static const QRegularExpression line(R"(<line )");
    int count = 0;
    for (auto m = points.globalMatch(QString::fromUtf8(svg)); m.hasNext();)
        count += m.next().captured(1).split(' ', Qt::SkipEmptyParts).size();
    count += 2 * static_cast<int>(QString::fromUtf8(svg).count(line));
    return count;
}

TEST(line_graph_chart, an_svg_keeps_two_points_of_a_line_per_pixel_column) {
    line_graph_chart chart;
    readings r(200'000, 0.0007);
    show(chart, r);
    chart.prepare(chart_size, r.series(), {});
    const int columns = static_cast<int>(std::ceil(chart.plot_area().width()));
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(chart_size);
    QPainter painter(&svg);
    chart.paint(painter);
    painter.end();
    // The grid, the axes and the ticks add a few dozen.
    EXPECT_LT(svg_line_points(file.data()), 2 * columns + 200);
    EXPECT_LE(chart.drawn_points(line_graph_chart::line_id::primary).size(), std::size_t(2 * columns));
}

}  // namespace
}  // namespace halvenmark::UIElements
