/*
 * Renders a prepared chart into PNG or SVG bytes in memory, then writes them through QSaveFile, so
 * the target file is replaced only when the write is committed. write_picture picks the format
 * from the file name, encodes first, then opens, writes and commits, and turns each failure into a
 * message naming the path.
 */
#include "line_graph_picture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QtSvg/QSvgGenerator>

#include "line_graph_chart.h"

namespace halvenmark::UIElements {

namespace {

void paint_chart(const line_graph_chart& chart, QPaintDevice& device) {
    QPainter painter(&device);
    chart.paint(painter);
}

bool write_png(const line_graph_chart& chart, QIODevice& file) {
    // Premultiplied ARGB32 is one of the formats draw_wide_line writes straight into, so PNG lines
    // take the direct pixel path. The white fill lies under the chart's own background.
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    paint_chart(chart, image);
    return image.save(&file, "PNG");
}

// The painter in paint_chart is destroyed on return, which ends painting and lets the generator
// finish its output before the bytes are read. Not being a raster engine, it gets one polyline per
// line.
bool write_svg(const line_graph_chart& chart, const QString& title, QIODevice& file) {
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    // 96 dots per inch, the size of a pixel in browsers and drawing programs, so the picture
    // opens at the chart's size; the view box holds the chart's pixels exactly.
    svg.setResolution(96);
    svg.setSize(chart.size());
    svg.setViewBox(QRect(QPoint(0, 0), chart.size()));
    if (!title.isEmpty()) svg.setTitle(title);
    paint_chart(chart, svg);
    return true;
}

std::string failure(const QString& path, const QString& reason) {
    return "Could not write " + path.toStdString() + ": " + reason.toStdString();
}

}  // namespace

QByteArray picture_bytes(const line_graph_chart& chart, bool svg, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty result doubles as the failure signal, so an encoding that yields no bytes is also
    // reported as a failure.
    if (!(svg ? write_svg(chart, title, buffer) : write_png(chart, buffer))) return {};
    return bytes;
}

bool svg_file_name(const QString& path) { return path.endsWith(".svg", Qt::CaseInsensitive); }

std::string write_picture(const line_graph_chart& chart, const std::string& path, const QString& title) {
    const QString name = QString::fromStdString(path);
    const QByteArray bytes = picture_bytes(chart, svg_file_name(name), title);
    if (bytes.isEmpty()) return failure(name, "the picture could not be encoded");
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return failure(name, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        // Discards the partly written temporary file, leaving any existing file as it was.
        file.cancelWriting();
        return failure(name, reason);
    }
    // commit moves the finished file into place; on failure the old file stays.
    if (!file.commit()) return failure(name, file.errorString());
    // Empty text means success.
    return {};
}

}  // namespace halvenmark::UIElements
