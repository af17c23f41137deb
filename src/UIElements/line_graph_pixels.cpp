#include "line_graph_pixels.h"

#include <QImage>
#include <QPaintEngine>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace halvenmark::UIElements {

namespace {

constexpr double half_width = 1;

// Rounding of values well within the range of int, without a call into the maths library.
int floor_of(double v) {
    const int i = static_cast<int>(v);
    return i - (v < i);
}
int ceil_of(double v) {
    const int i = static_cast<int>(v);
    return i + (v > i);
}

// The image a painter paints on, when its pixels can be written as 32-bit words.
QImage* painted_image(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster) return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    const bool words = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                       format == QImage::Format_ARGB32_Premultiplied;
    return words ? image : nullptr;
}

// The pixels of `area` (device coordinates) whose centres a fill of it takes.
QRect pixels_of(const QRectF& area) {
    const int left = static_cast<int>(std::ceil(area.left() - 0.5));
    const int top = static_cast<int>(std::ceil(area.top() - 0.5));
    const int right = static_cast<int>(std::floor(area.right() - 0.5));
    const int bottom = static_cast<int>(std::floor(area.bottom() - 0.5));
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Where a pixel centre's distance along a slab's direction, `offset` plus `slope` times its x,
// lies within -half..half: an interval of x. A slab without slope runs along the rows; it takes
// the whole row or none, as `row_within` says.
struct slab {
    double slope, inverse;

    explicit slab(double s) : slope(s), inverse(s != 0 ? 1 / s : 0) {}
    void cut(double offset, double half, double& low, double& high) const {
        double p = (-half - offset) * inverse, q = (half - offset) * inverse;
        if (p > q) std::swap(p, q);
        low = std::max(low, p);
        high = std::min(high, q);
    }
};

// A row whose centre lies `cy` from the middle of a stroke that reaches `half` up and down: the
// top edge takes the centres on it, the bottom edge not, as the painter fills.
bool row_within(double cy, double half) { return cy >= -half && cy < half; }

// One segment's stroke, a rectangle around it, row by row: in each row of pixels the centres
// within both its length (and a half width beyond each end) and its width form one run, the
// centres on its left edge taken and those on its right edge not, as the painter fills.
void fill_segment(QPointF a, QPointF b, const QRect& clip, QRgb colour, uchar* bits, qsizetype stride) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    const double ux = length > 0 ? dx / length : 1, uy = length > 0 ? dy / length : 0;
    const double reach = length / 2 + half_width;
    const slab along(ux), across(-uy);
    // Pixel centres lie half a pixel in from their corner.
    const double mx = (a.x() + b.x()) / 2 - 0.5, my = (a.y() + b.y()) / 2 - 0.5;
    const int top = std::max(clip.top(), floor_of(std::min(a.y(), b.y()) - 1.5));
    const int bottom = std::min(clip.bottom(), ceil_of(std::max(a.y(), b.y()) + 1.5));
    for (int y = top; y <= bottom; ++y) {
        const double cy = y - my;
        double low = -1e9, high = 1e9;
        // Along the segment: |cx ux + cy uy| <= reach; across it: |cy ux - cx uy| <= half width.
        if (along.slope != 0)
            along.cut(cy * uy, reach, low, high);
        else if (!row_within(cy, reach))
            continue;
        if (across.slope != 0)
            across.cut(cy * ux, half_width, low, high);
        else if (!row_within(cy, half_width))
            continue;
        const int from = std::max(clip.left(), ceil_of(low + mx));
        const int to = std::min(clip.right(), ceil_of(high + mx) - 1);
        auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
        for (int x = from; x <= to; ++x) row[x] = colour;
    }
}

}  // namespace

bool draw_wide_line(QPainter& painter, std::span<const QPointF> points, QRgb colour, const QRectF& clip) {
    QImage* image = painted_image(painter);
    const QTransform to_device = painter.deviceTransform();
    if (image == nullptr || to_device.type() > QTransform::TxTranslate) return false;
    const QPointF shift(to_device.dx(), to_device.dy());
    const QRect line_pixels = pixels_of(clip.translated(shift)).intersected(image->rect());
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const QRgb opaque = colour | 0xff000000u;
    const auto fill_within = [&](const QRect& part) {
        if (part.isEmpty()) return;
        for (std::size_t i = 1; i < points.size(); ++i)
            fill_segment(points[i - 1] + shift, points[i] + shift, part, opaque, bits, stride);
    };
    // The painter's own clip, the part of a window being repainted, rectangle by rectangle;
    // none for a picture painted whole. No region is made: a frame allocates nothing here.
    const QRegion system_clip = painter.paintEngine()->systemClip();
    if (system_clip.isEmpty()) fill_within(line_pixels);
    for (const QRect& part : system_clip) fill_within(part.intersected(line_pixels));
    return true;
}

}  // namespace halvenmark::UIElements
