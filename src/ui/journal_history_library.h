#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "connected_sensor.h"
#include "display_unit.h"
#include "line_graph_history.h"

namespace halvenmark {

// The journal's sessions for the chart's "History...": the connected sensor's first, then
// the others, each group newest first, as `sessions` lists them. A session opens in the
// display unit `unit` gives at that moment.
class journal_history_library final : public UIElements::chart_history_library {
public:
    journal_history_library(std::string journal_path, const connected_sensor& sensor,
                            std::function<display_unit()> unit);

    choice_request sessions() override;
    std::unique_ptr<UIElements::chart_history> open(std::size_t row) override;

private:
    const std::string journal_path_;
    const connected_sensor& sensor_;
    const std::function<display_unit()> unit_;
    std::vector<int64_t> listed_;  // the session of each row of the last listing
};

}  // namespace halvenmark
