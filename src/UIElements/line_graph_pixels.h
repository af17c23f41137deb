#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <span>

namespace halvenmark::UIElements {

// A line two pixels wide without smoothing, written straight into the pixels of the image a
// raster painter paints on (a window's backing store, a picture): each pixel whose centre lies
// within a segment's stroke, its square ends included, as the painter fills such a stroke, at a
// fraction of the painter's cost per segment. `points` and `clip` are in the painter's current
// coordinates; the painter's own clip (the part of a window being repainted) is kept to. Returns
// false, having drawn nothing, where the painter does not paint an image of 32-bit pixels
// through a plain translation: the caller then strokes the line itself.
bool draw_wide_line(QPainter& painter, std::span<const QPointF> points, QRgb colour, const QRectF& clip);

}  // namespace halvenmark::UIElements
