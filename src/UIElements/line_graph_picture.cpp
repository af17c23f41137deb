#include "line_graph_picture.h"

#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QtSvg/QSvgGenerator>

namespace halvenmark::UIElements {

namespace {

void paint_view(QGraphicsView& view, QPaintDevice& device) {
    QPainter painter(&device);
    painter.setRenderHints(view.renderHints());
    const QRect shown = view.viewport()->rect();
    view.render(&painter, QRectF(shown), shown);
}

bool write_png(QGraphicsView& view, QIODevice& file) {
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    paint_view(view, image);
    return image.save(&file, "PNG");
}

bool write_svg(QGraphicsView& view, QIODevice& file) {
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    // 96 dots per inch, the size of a pixel in browsers and drawing programs, so the picture
    // opens at the chart's size; the view box holds the chart's pixels exactly.
    svg.setResolution(96);
    svg.setSize(view.viewport()->size());
    svg.setViewBox(view.viewport()->rect());
    if (!view.accessibleName().isEmpty()) svg.setTitle(view.accessibleName());
    paint_view(view, svg);
    return true;
}

std::string failure(const QString& path, const QString& reason) {
    return "Could not write " + path.toStdString() + ": " + reason.toStdString();
}

}  // namespace

std::string write_picture(QGraphicsView& view, const std::string& path) {
    const QString name = QString::fromStdString(path);
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return failure(name, file.errorString());
    const bool svg = name.endsWith(".svg", Qt::CaseInsensitive);
    if (!(svg ? write_svg(view, file) : write_png(view, file))) {
        const QString reason =
            file.error() != QFileDevice::NoError ? file.errorString() : "the picture could not be encoded";
        file.cancelWriting();
        return failure(name, reason);
    }
    if (!file.commit()) return failure(name, file.errorString());
    return {};
}

}  // namespace halvenmark::UIElements
