/*
 * Loads a picture once, scales it to the requested pixel size and shows it in a fixed-size label
 * on white. The label sits in a padded frame on the master's grid.
 */
#include "element_image.h"

#include <QImage>
#include <stdexcept>

namespace halvenmark::UIElements {

namespace {

QPixmap read_scaled(const std::string& path, int width, int height) {
    QImage picture;
    if (!picture.load(QString::fromStdString(path)))
        throw std::runtime_error("cannot read the picture \"" + path + "\"");
    // The aspect ratio is ignored: a 200 by 100 picture asked for at 50 by 50 is squeezed, not
    // cropped.
    return QPixmap::fromImage(picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

image::image(QWidget* master, const image_options& o)
    : QFrame(master),
      widget(new QLabel(this)),
      img(read_scaled(o.img_path, o.width, o.height)),
      row(o.row),
      column(o.column) {
    widget->setPixmap(img);
    widget->setFixedSize(o.width, o.height);
    widget->setStyleSheet("QLabel { background-color: white; }");
    set_cursor(widget, o.cursor);
    frame_layout(this, {10, 10}, 0)->addWidget(widget);
    place_on_grid(master, this, {o.row, o.column, o.rowspan, o.columnspan, o.sticky, {10, 10}, 0});
}

}  // namespace halvenmark::UIElements
