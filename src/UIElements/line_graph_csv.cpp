/*
 * Builds the comma-separated export by gathering both series into one map keyed by x, so points
 * that share an x share a line, lines come out in ascending x, and a series with no point at that
 * x leaves its field empty.
 */
#include "line_graph_csv.h"

#include <map>
#include <optional>

#include "line_graph_readings.h"

namespace halvenmark::UIElements {

namespace {

struct csv_line {
    std::optional<double> value, brightness;
};

void collect(std::map<double, csv_line>& lines, const std::vector<double>& x, const std::vector<double>& y,
             const axis_range& x_view, std::optional<double> csv_line::*field) {
    // Pairs only up to the shorter of x and y, and a repeated x within one series keeps its last
    // y, because each assignment overwrites the field.
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (in_view(x[i], x_view)) lines[x[i]].*field = y[i];
}

std::string field_text(const std::optional<double>& value) { return value ? reading_text(*value) : ""; }

}  // namespace

std::string readings_csv(const line_graph_data& series, const axis_range& x_view) {
    const bool second = series.display_second_dataset;
    std::map<double, csv_line> lines;
    collect(lines, series.xdata, series.ydata, x_view, &csv_line::value);
    if (second) collect(lines, series.xdata2, series.ydata2, x_view, &csv_line::brightness);

    std::string text = second ? "index,value,brightness\n" : "index,value\n";
    for (const auto& [index, line] : lines) {
        text += reading_text(index) + "," + field_text(line.value);
        if (second) text += "," + field_text(line.brightness);
        text += "\n";
    }
    return text;
}

}  // namespace halvenmark::UIElements
