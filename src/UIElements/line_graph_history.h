#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "dialogs.h"
#include "line_graph_columns.h"
#include "line_graph_ranges.h"
#include "line_graph_statistics.h"

namespace halvenmark::UIElements {

// A recorded session as the chart shows it in place of the live readings: readings by their
// time (seconds since the epoch), read afresh for each view at no finer a grain than the view
// can show, so a session of any length costs each view about the same.
class chart_history {
public:
    virtual ~chart_history() = default;

    // What the bottom axis's caption says of the session ("Session 12: KD0214 (KD214B01)").
    virtual std::string title() const = 0;
    // The unit of its ranges ("mm", "cm", "in").
    virtual std::string unit() const = 0;
    // Whether its readings carry a brightness, for the right axis.
    virtual bool brightness() const = 0;
    // Makes a bounded step of what the session needs before its first view (summaries a session
    // recorded long ago lacks); the share done, 1 once it is ready.
    virtual double prepare_step() = 0;
    // The time of its first and last reading; none without readings.
    virtual std::optional<axis_range> times() = 0;

    // Reads the readings whose time lies in `times` for a chart `columns` pixel columns wide.
    virtual void read(const axis_range& times, int columns) = 0;
    // Of the last read: each line as buckets of readings (the range in the chart's unit), the
    // statistics of the readings themselves, and the readings (or, where there are more than
    // the view can show, the buckets) as comma-separated text.
    virtual std::span<const value_bucket> range_line() const = 0;
    virtual std::span<const value_bucket> brightness_line() const = 0;
    virtual reading_statistics range_figures() const = 0;
    virtual reading_statistics brightness_figures() const = 0;
    virtual std::string csv() const = 0;
};

// The recorded sessions the chart may show, as a table to choose one from. Both throw
// std::runtime_error with the reason when the recording cannot be read.
class chart_history_library {
public:
    virtual ~chart_history_library() = default;
    virtual choice_request sessions() = 0;
    // The session of a row of the last sessions().
    virtual std::unique_ptr<chart_history> open(std::size_t row) = 0;
};

}  // namespace halvenmark::UIElements
