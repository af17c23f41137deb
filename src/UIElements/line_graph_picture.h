#pragma once

#include <QGraphicsView>
#include <string>

namespace halvenmark::UIElements {

// Writes what a graphics view shows, at the size of its viewport, to a file: SVG for a name
// ending in ".svg" (in any case), PNG for any other. The file is replaced only once the whole
// picture is written, so a failure leaves an existing file whole. Returns the failure's text,
// or empty text.
std::string write_picture(QGraphicsView& view, const std::string& path);

}  // namespace halvenmark::UIElements
