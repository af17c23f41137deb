#include "session_history.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "journal_fixture.h"
#include "summary_check.h"

namespace halvenmark {
namespace {

struct session_history_test : testing::journal_fixture {};

// 50,000 readings of 1000 mm a tenth of a second apart, one of them 5000 mm.
TEST_F(session_history_test, a_session_with_one_spike_shows_it_at_every_zoom_and_never_outside_its_time) {
    constexpr int count = 50000;
    constexpr int spike_at = 31337;
    std::vector<int64_t> ranges(count, 1000);
    ranges[spike_at] = 5000;
    journal_ranges(ranges, 0.1);
    std::vector<double> times_of;  // of each reading, as the journal holds it
    {
        journal_reader reader(journal_path);
        sqlite_statement rows(reader.db(),
                              "SELECT time + recorded_after FROM lines WHERE range_mm NOT NULL ORDER BY id");
        while (rows.step()) times_of.push_back(rows.real(0));
    }
    ASSERT_EQ(times_of.size(), size_t{count});
    const double first = times_of.front();
    const double spike = times_of[spike_at];

    journal_reader reader(journal_path);
    session_history history(reader, 1);
    const std::optional<std::pair<double, double>> times = history.reading_times();
    ASSERT_TRUE(times);
    EXPECT_EQ(times->first, first);
    EXPECT_EQ(times->second, times_of.back());

    struct zoom {
        double from, to;
        int columns;
    };
    std::vector<zoom> zooms;
    for (const int columns : {1, 10, 1000, 4000}) zooms.push_back({times->first, times->second, columns});
    for (double width = 6000; width > 0.05; width /= 2) {
        zooms.push_back({spike - width / 2, spike + width / 2, 1000});     // centred
        zooms.push_back({spike - width / 3, spike + 2 * width / 3, 500});  // off centre: a pan
        zooms.push_back({spike, spike + width, 1000});                     // at the left edge
        zooms.push_back({spike - width, spike, 1000});                     // at the right edge
    }
    for (const zoom& z : zooms) {
        SCOPED_TRACE(::testing::Message()
                     << z.from - first << " to " << z.to - first << " s, " << z.columns << " columns");
        const history_view view = history.view(z.from, z.to, z.columns);
        int64_t readings = 0;
        int spikes = 0;
        for (const history_span& span : view.spans) {
            EXPECT_GE(span.first_time, z.from);
            EXPECT_LE(span.last_time, z.to);
            readings += span.range.count;
            if (span.range.max == 5000) {
                ++spikes;
                EXPECT_LE(span.first_time, spike);
                EXPECT_GE(span.last_time, spike);
            }
        }
        EXPECT_EQ(spikes, 1);
        EXPECT_EQ(readings, std::count_if(times_of.begin(), times_of.end(),
                                          [&](double t) { return t >= z.from && t <= z.to; }));
        const int64_t wanted = 2 * z.columns;
        EXPECT_EQ(view.raw, readings < wanted);
        if (!view.raw) EXPECT_GE(static_cast<int64_t>(view.spans.size()), wanted);
        // Never much more than it can show: at most the level below's eight times.
        EXPECT_LE(static_cast<int64_t>(view.spans.size()), 16 * wanted);
    }
    // Just past the spike, none of it.
    for (const history_span& span : history.view(spike + 0.05, spike + 500, 1000).spans)
        EXPECT_EQ(span.range.max, 1000);
}

// As a session recorded by an older version: its summaries are made ahead of the first view, a
// bounded step at a time, each step kept, and the view then reads them as the journal's own.
TEST_F(session_history_test, a_session_without_summaries_is_prepared_a_step_at_a_time_and_kept) {
    journal_ranges(std::vector<int64_t>(100000, 1000), 0.01);
    {
        sqlite_db db(journal_path, sqlite_db::mode::read_write_create);
        db.exec("DELETE FROM reading_summaries");
    }
    {
        journal_reader reader(journal_path);
        session_history history(reader, 1);
        std::vector<double> shares;
        for (double share = 0; share < 1 && shares.size() < 100;)
            shares.push_back(share = history.prepare_step());
        ASSERT_GE(shares.size(), 3u);
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
        EXPECT_LT(shares[shares.size() - 2], 1);
        EXPECT_EQ(shares.back(), 1);
        const std::optional<std::pair<double, double>> times = history.reading_times();
        ASSERT_TRUE(times);
        int64_t readings = 0;
        for (const history_span& span : history.view(times->first, times->second, 800).spans)
            readings += span.range.count;
        EXPECT_EQ(readings, 100000);
    }
    testing::expect_summaries_match_readings(journal_path, 1);
    journal_reader again(journal_path);
    session_history history(again, 1);
    EXPECT_EQ(history.prepare_step(), 1);
}

TEST_F(session_history_test, an_unknown_session_says_so) {
    journal_ranges({1000, 1001}, 0.1);
    journal_reader reader(journal_path);
    try {
        session_history history(reader, 7);
        FAIL() << "no error";
    } catch (const journal_error& error) {
        EXPECT_STREQ(error.what(), "the journal holds no session 7");
    }
}

}  // namespace
}  // namespace halvenmark
