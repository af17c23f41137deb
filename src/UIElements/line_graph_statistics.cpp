/*
 * Reduces the readings of a series that are in view to a count, the extremes, the mean and the
 * standard deviation of the readings themselves, then lays several such columns out as a
 * fixed-width text table. The rows array sets both the order of the table's rows and how each
 * figure is formatted. statistics_table first builds every cell to learn each column's width. It
 * then writes the heading line and one line per row.
 */
#include "line_graph_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "line_graph_readings.h"

namespace halvenmark::UIElements {

namespace {

constexpr const char* no_figure = "-";

std::string two_decimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

struct row {
    const char* name;
    std::string (*figure)(const reading_statistics&);
};

// These are the table's rows in order. Count must stay first, because statistics_table treats
// rows[0] as the one figure that is shown even when there are no readings.
const row rows[] = {
    {"Count", [](const reading_statistics& s) { return std::to_string(s.count); }},
    {"Min", [](const reading_statistics& s) { return reading_text(s.minimum); }},
    {"Max", [](const reading_statistics& s) { return reading_text(s.maximum); }},
    {"Mean", [](const reading_statistics& s) { return two_decimals(s.mean); }},
    {"Std Dev", [](const reading_statistics& s) { return two_decimals(s.standard_deviation); }},
};

std::string padded_left(const std::string& text, std::size_t width) {
    // Text that is already as wide as the column gets no padding and is never cut.
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string padded_right(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

}  // namespace

reading_statistics statistics_of(const std::vector<double>& values) {
    reading_statistics s;
    s.count = values.size();
    if (values.empty()) return s;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    s.minimum = *low;
    s.maximum = *high;
    double sum = 0;
    for (double v : values) sum += v;
    s.mean = sum / static_cast<double>(s.count);
    // Two passes: the squares of deviations, not of readings, keep the digits of a small spread
    // around a large mean.
    double squares = 0;
    for (double v : values) squares += (v - s.mean) * (v - s.mean);
    s.standard_deviation = std::sqrt(squares / static_cast<double>(s.count));
    return s;
}

std::string statistics_table(const std::vector<statistics_column>& columns) {
    std::vector<std::vector<std::string>> cells(columns.size());
    std::vector<std::size_t> widths(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        widths[c] = columns[c].heading.size();
        for (const row& r : rows) {
            const reading_statistics& figures = columns[c].figures;
            // With no readings only the count, 0, is printed. Every other row gets the dash, since
            // its figure would only be the zero default.
            const bool counted = figures.count > 0 || &r == &rows[0];  // the count is always a figure
            cells[c].push_back(counted ? r.figure(figures) : no_figure);
            widths[c] = std::max(widths[c], cells[c].back().size());
        }
    }
    std::size_t name_width = 0;
    for (const row& r : rows) name_width = std::max(name_width, std::string(r.name).size());

    // The heading line starts with blanks as wide as the longest row name, so each heading sits
    // over its column.
    std::string table = std::string(name_width, ' ');
    for (std::size_t c = 0; c < columns.size(); ++c)
        table += "  " + padded_left(columns[c].heading, widths[c]);
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        table += "\n" + padded_right(rows[r].name, name_width);
        // Cells are indexed [column][row] and were filled above in row order.
        for (std::size_t c = 0; c < columns.size(); ++c) table += "  " + padded_left(cells[c][r], widths[c]);
    }
    return table;
}

std::string statistics_heading(const std::string& caption, const std::string& unit) {
    return unit.empty() ? caption : caption + " (" + unit + ")";
}

}  // namespace halvenmark::UIElements
