#pragma once

#include <QByteArray>
#include <QString>
#include <string>

namespace halvenmark::UIElements {

class line_graph_chart;

// Writes a prepared chart, at its size, to a file: SVG for a name ending in ".svg" (in any
// case), PNG for any other. The SVG carries `title` when there is one. The file is replaced
// only once the whole picture is written, so a failure leaves an existing file whole. Returns
// the failure's text, or empty text.
std::string write_picture(const line_graph_chart& chart, const std::string& path, const QString& title);

// The same picture as the bytes of a file: SVG or PNG. Empty when it cannot be encoded.
QByteArray picture_bytes(const line_graph_chart& chart, bool svg, const QString& title);

// Whether a file of this name takes SVG: its name ends in ".svg", in any case.
bool svg_file_name(const QString& path);

}  // namespace halvenmark::UIElements
