#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display_unit.h"
#include "line_graph_history.h"
#include "session_history.h"

namespace halvenmark {

// A session of the journal as the chart draws it: its readings' ranges in the display unit it
// was opened in and, for the lidar, their brightness, read through the journal's summaries so
// that no view reads more than it shows. The journal is opened for reading only.
class session_chart_history final : public UIElements::chart_history {
public:
    // Throws journal_error when the journal or the session cannot be read.
    session_chart_history(const std::string& journal_path, int64_t session, display_unit unit);

    std::string title() const override;
    std::string unit() const override { return unit_symbol(unit_); }
    bool brightness() const override;
    double prepare_step() override { return history_.prepare_step(); }
    std::optional<UIElements::axis_range> times() override;

    void read(const UIElements::axis_range& times, int columns) override;
    std::span<const UIElements::value_bucket> range_line() const override { return range_; }
    std::span<const UIElements::value_bucket> brightness_line() const override { return brightness_; }
    UIElements::reading_statistics range_figures() const override;
    UIElements::reading_statistics brightness_figures() const override;
    std::string csv() const override;

private:
    journal_reader journal_;
    session_history history_;
    display_unit unit_;
    history_view view_;
    std::vector<UIElements::value_bucket> range_, brightness_;
};

}  // namespace halvenmark
