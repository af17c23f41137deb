// The chart's wide lines written straight into pixels: the pixels the painter's own strokes
// fill, give or take a pixel at an edge here and there, never outside the clip or the part
// being repainted, and nothing at all where the painter does not paint 32-bit pixels as they are.
#include "line_graph_pixels.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <random>
#include <vector>

#include "line_graph_shown.h"

namespace halvenmark::UIElements {
namespace {

constexpr QRgb white = 0xffffffff;
constexpr QRgb green = 0xff559656;

std::vector<QPointF> wavy_line() {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(-6, 6);
    std::vector<QPointF> points;
    for (int i = 0; i < 600; ++i) {
        const double x = 5.37 + i * 1.31;
        points.emplace_back(x, 200 + 170 * std::sin(i * 0.04) + (i % 50 == 0 ? 150 : noise(random)));
        if (i % 97 == 0) points.push_back(points.back());  // a segment of no length
    }
    points.emplace_back(400.5, 20.25);  // steep, across the whole height, and back
    points.emplace_back(402.75, 390.5);
    return points;
}

QImage blank() {
    QImage image(800, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(white);
    return image;
}

struct compared {
    int differing = 0, stroked = 0, outside = 0;
};

compared compare(const QImage& ours, const QImage& theirs, const QRect& allowed) {
    compared c;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const bool mine = ours.pixel(x, y) != white, painted = theirs.pixel(x, y) != white;
            c.differing += mine != painted;
            c.stroked += painted;
            c.outside += mine && !allowed.contains(x, y);
        }
    return c;
}

TEST(line_graph_pixels, a_wide_line_takes_the_pixels_the_painters_strokes_take) {
    const std::vector<QPointF> points = wavy_line();
    const struct {
        const char* name;
        QRectF clip;
        QPointF shift;
    } cases[] = {
        {"whole", {0, 0, 800, 400}, {0, 0}},
        {"clipped between pixels", {30.4, 50.6, 500.3, 250.5}, {0, 0}},
        {"translated", {10, 10, 700, 350}, {23.5, -7.25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage ours = blank(), theirs = blank();
        {
            QPainter painter(&ours);
            painter.translate(c.shift);
            ASSERT_TRUE(draw_wide_line(painter, points, green, c.clip));
        }
        {
            QPainter painter(&theirs);
            painter.translate(c.shift);
            painter.setClipRect(c.clip);
            painter.setPen(QPen(QColor(green), 2));
            for (std::size_t i = 1; i < points.size(); ++i) painter.drawLine(points[i - 1], points[i]);
        }
        const compared result = compare(ours, theirs, c.clip.translated(c.shift).toAlignedRect());
        EXPECT_GT(result.stroked, 1000);
        EXPECT_LE(result.differing, result.stroked / 50) << result.differing << " of " << result.stroked;
        EXPECT_EQ(result.outside, 0);
    }
}

// The canvas repaints a part of itself as a window does: the lines written straight into its
// pixels stay within that part, and within it they are what a whole repaint gives.
TEST(line_graph_pixels, a_repaint_of_part_of_the_chart_writes_only_that_part) {
    testing::shown_graph shown;
    for (int count = 1; count <= 1000; ++count)
        shown.graph.add_point(1500 + 300 * std::sin(count * 0.05), count);
    shown.frame();
    const QSize size = shown.graph.canvas->size();
    QImage whole(size, QImage::Format_ARGB32_Premultiplied), part(size, QImage::Format_ARGB32_Premultiplied);
    shown.graph.canvas->render(&whole);
    part.fill(Qt::magenta);
    const QRect repainted(size.width() / 3, size.height() / 4, size.width() / 4, size.height() / 2);
    // The part lands where it is on the canvas.
    shown.graph.canvas->render(&part, repainted.topLeft(), QRegion(repainted));
    int outside = 0, different = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            if (!repainted.contains(x, y))
                outside += part.pixel(x, y) != QColor(Qt::magenta).rgba();
            else
                different += part.pixel(x, y) != whole.pixel(x, y);
        }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(different, 0);
}

TEST(line_graph_pixels, where_the_painter_does_not_paint_plain_pixels_nothing_is_written) {
    const std::vector<QPointF> points = wavy_line();
    const struct {
        const char* name;
        QImage::Format format;
        double scale;
    } cases[] = {{"16-bit pixels", QImage::Format_RGB16, 1}, {"a scaled painter", QImage::Format_ARGB32, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(800, 400, c.format);
        image.fill(Qt::white);
        const QImage before = image.copy();
        {
            QPainter painter(&image);
            painter.scale(c.scale, c.scale);
            EXPECT_FALSE(draw_wide_line(painter, points, green, QRectF(0, 0, 800, 400)));
        }
        EXPECT_EQ(image, before);
    }
}

}  // namespace
}  // namespace halvenmark::UIElements
