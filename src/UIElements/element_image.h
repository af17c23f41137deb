#pragma once

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <string>

#include "element_placement.h"

namespace halvenmark::UIElements {

struct image_options {
    int width = 15;  // pixels
    int height = 1;  // pixels
    int row = 0;
    int column = 0;
    int rowspan = 1;
    int columnspan = 1;
    std::string img_path = "./Velmoran Logo-03.png";  // relative to the working directory, or ":/..."
    cursor_kind cursor = cursor_kind::inherit;
    std::string sticky = "W";
};

// A fixed picture, stretched to exactly width by height pixels whatever its proportions.
class image : public QFrame {
public:
    // Throws std::runtime_error when the file is missing or cannot be decoded.
    explicit image(QWidget* master, const image_options& options = {});

    QLabel* widget;
    const QPixmap img;
    const int row;
    const int column;
};

}  // namespace halvenmark::UIElements
