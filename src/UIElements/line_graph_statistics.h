#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The statistics overlay's figures and text, apart from any drawing.
namespace halvenmark::UIElements {

struct reading_statistics {
    std::size_t count = 0;
    double minimum = 0;
    double maximum = 0;
    double mean = 0;
    // Of the readings themselves (divided by their count, not one less): the spread the
    // operator sees, defined for a single reading too.
    double standard_deviation = 0;
};

reading_statistics statistics_of(const std::vector<double>& values);

struct statistics_column {
    std::string heading;  // "Range (mm)", "Brightness"
    reading_statistics figures;
};

// A row per figure and a column per series, right-aligned for a fixed-width font: count,
// minimum and maximum as the readings print, mean and standard deviation to two decimals,
// and a dash for the figures of a series with nothing in view.
std::string statistics_table(const std::vector<statistics_column>& columns);

// A column's heading: the axis's caption, with its unit where it has one ("Range (mm)").
std::string statistics_heading(const std::string& caption, const std::string& unit);

}  // namespace halvenmark::UIElements
