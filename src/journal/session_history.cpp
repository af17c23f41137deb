#include "session_history.h"

#include <sqlite3.h>

#include <algorithm>

#include "history_summaries.h"
#include "reading_bucket.h"
#include "sensor.h"
#include "summary_table.h"

namespace halvenmark {

namespace {

history_span span_of(const reading_bucket& bucket) {
    history_span span{bucket.first_time, bucket.last_time, bucket.range, {}};
    if (bucket.brightness.count > 0) span.brightness = bucket.brightness;
    return span;
}

bool within(const reading_bucket& bucket, double from, double to) {
    return bucket.first_time >= from && bucket.last_time <= to;
}

bool apart(const reading_bucket& bucket, double from, double to) {
    return bucket.last_time < from || bucket.first_time > to;
}

// One read transaction, so that counts and summaries are seen as one commit left them.
class read_together {
public:
    explicit read_together(sqlite_db& db) : db_(db) { db_.exec("BEGIN"); }
    ~read_together() { sqlite3_exec(db_.handle(), "COMMIT", nullptr, nullptr, nullptr); }
    read_together(const read_together&) = delete;
    read_together& operator=(const read_together&) = delete;

private:
    sqlite_db& db_;
};

// The spans of one view, read from one table of summaries.
class view_reader {
public:
    view_reader(summary_table& table, line_readings& readings, const summarised_session& session, double from,
                double to)
        : table_(table), readings_(readings), session_(session), from_(from), to_(to) {}

    // The buckets of `level` that reach into the view, by number; none when none does. A
    // session's readings come in time order, so its buckets do too: found by halving.
    std::optional<std::pair<int64_t, int64_t>> buckets_in_view(int level) {
        const std::optional<std::pair<int64_t, int64_t>> all = table_.bounds(session_.id, level);
        if (!all) return std::nullopt;
        const int64_t first = first_where(level, all->first, all->second + 1,
                                          [&](const reading_bucket& b) { return b.last_time >= from_; });
        const int64_t after = first_where(level, first, all->second + 1,
                                          [&](const reading_bucket& b) { return b.first_time > to_; });
        if (first >= after) return std::nullopt;
        return std::pair{first, after - 1};
    }

    // The buckets first..last of `level`; those that reach out of the view are replaced by
    // the parts of them inside it, so that every span holds only readings in view.
    void add_buckets(int level, int64_t first, int64_t last, std::vector<history_span>& out) {
        std::vector<reading_bucket> buckets;
        table_.range(session_.id, level, first, last, buckets);
        for (const reading_bucket& bucket : buckets) {
            if (apart(bucket, from_, to_)) continue;
            if (within(bucket, from_, to_))
                out.push_back(span_of(bucket));
            else if (level > 0)
                add_buckets(level - 1, bucket.index * summary_level_ratio,
                            (bucket.index + 1) * summary_level_ratio - 1, out);
            else
                add_readings(bucket.first_line, bucket.last_line, 1, out);
        }
    }

    // The readings in view among the lines first..last, in groups of `group`.
    void add_readings(int64_t first, int64_t last, int64_t group, std::vector<history_span>& out) {
        reading_bucket bucket;
        readings_.each(session_, first, last, [&](const summary_reading& reading) {
            if (reading.time < from_ || reading.time > to_) return;
            bucket.add(reading);
            if (bucket.count() < group) return;
            out.push_back(span_of(bucket));
            bucket = reading_bucket{};
        });
        if (!bucket.empty()) out.push_back(span_of(bucket));
    }

    // The readings in view among `buckets` of the finest level: those of a bucket wholly in
    // view as its summary counts them, only those of the buckets at the view's ends one by one.
    int64_t readings_in(const std::vector<reading_bucket>& buckets) {
        int64_t count = 0;
        for (const reading_bucket& bucket : buckets) {
            if (apart(bucket, from_, to_)) continue;
            if (within(bucket, from_, to_)) {
                count += bucket.count();
                continue;
            }
            readings_.each(session_, bucket.first_line, bucket.last_line,
                           [&](const summary_reading& reading) {
                               if (reading.time >= from_ && reading.time <= to_) ++count;
                           });
        }
        return count;
    }

private:
    // The first bucket number in first..after-1 for which `is` holds, `after` when none does;
    // `is` holds from some number on.
    template <typename Is>
    int64_t first_where(int level, int64_t first, int64_t after, Is is) {
        while (first < after) {
            const int64_t middle = first + (after - first) / 2;
            const std::optional<reading_bucket> bucket = table_.get(session_.id, level, middle);
            // Buckets gone in the middle (none are, as removal takes the oldest) count as past.
            if (!bucket || is(*bucket))
                after = middle;
            else
                first = middle + 1;
        }
        return first;
    }

    summary_table& table_;
    line_readings& readings_;
    const summarised_session& session_;
    double from_;
    double to_;
};

}  // namespace

session_history::session_history(journal_reader& journal, int64_t session) : journal_(journal) {
    std::optional<session_summary> found = journal.session(session);
    if (!found)
        throw journal_error(SQLITE_NOTFOUND, "the journal holds no session " + std::to_string(session));
    session_ = std::move(*found);
    summaries_ = std::make_unique<history_summaries>(journal.db(), session);
    readings_ = std::make_unique<line_readings>(journal.db());
}

session_history::~session_history() = default;

const session_summary& session_history::session() const { return session_; }

bool session_history::lidar() const { return session_.identity.part_number == lidar_part_number; }

double session_history::prepare_step() {
    const summary_progress progress = summaries_->build_step();
    return progress.done ? 1 : std::min(progress.fraction, 0.999);
}

std::optional<std::pair<double, double>> session_history::reading_times() {
    summary_table& table = summaries_->ready();
    read_together hold(journal_.db());
    return table.reading_times(session_.id);
}

history_view session_history::view(double from, double to, int columns) {
    summary_table& table = summaries_->ready();
    read_together hold(journal_.db());
    history_view view;
    const std::optional<summarised_session> session = table.session(session_.id);
    if (!session || to < from) return view;
    const int64_t wanted = 2 * std::max(columns, 1);
    view_reader reader(table, *readings_, *session, from, to);
    for (int level = top_summary_level; level >= 0; --level) {
        const std::optional<std::pair<int64_t, int64_t>> buckets = reader.buckets_in_view(level);
        if (!buckets) return view;
        if (buckets->second - buckets->first + 1 >= wanted) {
            reader.add_buckets(level, buckets->first, buckets->second, view.spans);
            return view;
        }
        if (level > 0) continue;
        // Fewer than `wanted` of the finest buckets: some readings, read themselves.
        std::vector<reading_bucket> finest;
        table.range(session_.id, 0, buckets->first, buckets->second, finest);
        if (finest.empty()) return view;
        const int64_t in_view = reader.readings_in(finest);
        view.raw = in_view < wanted;
        reader.add_readings(finest.front().first_line, finest.back().last_line,
                            view.raw ? 1 : in_view / wanted, view.spans);
    }
    return view;
}

}  // namespace halvenmark
