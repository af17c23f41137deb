#pragma once

#include <QString>
#include <string>

namespace halvenmark::UIElements {

class line_graph_chart;

// Writes a prepared chart, at its size, to a file: SVG for a name ending in ".svg" (in any
// case), PNG for any other. The SVG carries `title` when there is one. The file is replaced
// only once the whole picture is written, so a failure leaves an existing file whole. Returns
// the failure's text, or empty text.
std::string write_picture(const line_graph_chart& chart, const std::string& path, const QString& title);

}  // namespace halvenmark::UIElements
