#include "line_graph_columns.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvenmark::UIElements {

namespace {

// Gathers one run of consecutive points in the same column (or beside the view) at a time and
// writes what the run keeps when the line leaves it. A point well inside the run's column is
// known to belong to it by two comparisons; only points near a column's edge have their column
// worked out, so a long line costs little more than reading it.
class column_reducer {
public:
    column_reducer(const column_grid& grid, std::vector<chart_point>& out)
        : lower_(grid.x_view.lower),
          upper_(grid.x_view.upper),
          columns_(std::max(grid.columns, 1)),
          scale_(columns_ / (upper_ - lower_)),
          out_(out) {
        out_.clear();
    }

    void add(double x, double y) {
        if (!(x >= sure_from_ && x < sure_to_)) {
            const int column = column_of(x);
            if (column != column_ || count_ == 0) {
                start_run(column, x, y);
                return;
            }
        }
        if (y < low_.y) low_ = {x, y}, low_at_ = count_;
        if (y > high_.y) high_ = {x, y}, high_at_ = count_;
        last_ = {x, y};
        ++count_;
    }

    void finish() { end_run(); }

private:
    static constexpr int left_of_view = -1;
    // How far inside a column's edges a point surely belongs to it, in columns: far more than
    // the rounding of working out its column, even for x values far from the view's origin.
    static constexpr double sure_margin = 1e-6;

    void start_run(int column, double x, double y) {
        end_run();
        column_ = column;
        first_ = low_ = high_ = last_ = {x, y};
        count_ = 1;
        low_at_ = high_at_ = 0;
        constexpr double infinity = std::numeric_limits<double>::infinity();
        if (column == left_of_view) {
            sure_from_ = -infinity;
            sure_to_ = lower_;
        } else if (column == columns_) {
            sure_from_ = std::nextafter(upper_, infinity);
            sure_to_ = infinity;
        } else {
            sure_from_ = lower_ + (column + sure_margin) / scale_;
            sure_to_ = lower_ + (column + 1 - sure_margin) / scale_;
        }
    }

    int column_of(double x) const {
        if (x < lower_) return left_of_view;
        if (x > upper_) return columns_;
        const double column = (x - lower_) * scale_;
        // The last column takes upper_ itself; a value that is no number lands there too.
        return column < columns_ ? static_cast<int>(column) : columns_ - 1;
    }

    // Beside the view, or with at most two points, a run keeps its first and last point: the
    // rest of a run beside the view cannot reach into it.
    void end_run() {
        if (count_ == 0) return;
        const bool as_given = count_ <= 2 || column_ == left_of_view || column_ == columns_;
        if (as_given) {
            out_.push_back(first_);
            if (count_ > 1) out_.push_back(last_);
            return;
        }
        const bool low_first = low_at_ < high_at_;
        out_.push_back(low_first ? low_ : high_);
        if (low_at_ != high_at_) out_.push_back(low_first ? high_ : low_);
    }

    const double lower_, upper_;
    const int columns_;
    const double scale_;
    std::vector<chart_point>& out_;
    int column_ = 0;
    double sure_from_ = 1, sure_to_ = 0;  // no run yet: no point is sure
    chart_point first_, low_, high_, last_;
    long long count_ = 0, low_at_ = 0, high_at_ = 0;  // points in the run; where its extremes came
};

}  // namespace

void reduce_to_columns(std::span<const double> x, std::span<const double> y, const column_grid& grid,
                       std::vector<chart_point>& out) {
    column_reducer reducer(grid, out);
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) reducer.add(x[i], y[i]);
    reducer.finish();
}

void reduce_to_columns(std::span<const value_bucket> buckets, const column_grid& grid,
                       std::vector<chart_point>& out) {
    column_reducer reducer(grid, out);
    for (const value_bucket& b : buckets) {
        reducer.add(b.x, b.low);
        reducer.add(b.x, b.high);
    }
    reducer.finish();
}

}  // namespace halvenmark::UIElements
