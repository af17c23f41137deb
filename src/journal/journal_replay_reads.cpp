/*
 * Reads one session back for a replay. every_session_line binds an inclusive id range and the
 * session once, and then steps through the rows with next(). settings_at_start takes the first
 * named tank change and the first unit change.
 */
#include "journal_replay_reads.h"

#include <algorithm>

#include "journal_units.h"

namespace halvenmark {

namespace {

// The constant 0 keeps skipped in column 3, so the accessors read the same columns in both forms.
const char* every_line_query(const journal_reader& journal) {
    // The first form kept no skipped lines.
    if (journal.version() < 2)
        return "SELECT id, time, line, 0, range_mm FROM lines WHERE id BETWEEN ?1 AND ?2 AND session = ?3 "
               "ORDER BY id";
    return "SELECT id, time, line, skipped, range_mm FROM lines WHERE id BETWEEN ?1 AND ?2 AND session = ?3 "
           "ORDER BY id";
}

}  // namespace

every_session_line::every_session_line(journal_reader& journal, int64_t session, int64_t first_id,
                                       int64_t last_id)
    : statement_(journal.db(), every_line_query(journal)) {
    statement_.bind(1, first_id).bind(2, last_id).bind(3, session);
}

starting_settings settings_at_start(journal_reader& journal, int64_t session) {
    starting_settings start;
    const std::vector<std::pair<double, journal_setting>> tanks = journal.tank_changes(session);
    const auto named = std::find_if(tanks.begin(), tanks.end(),
                                    [](const auto& change) { return !change.second.tank_type.empty(); });
    if (named != tanks.end()) {
        start.setting = named->second;
        start.tank_known = true;
        // Any tank change after the named one, named or not, counts as a later change.
        start.changed_later = named + 1 != tanks.end();
    }
    sqlite_statement units(journal.db(),
                           "SELECT unit, unit_text FROM unit_changes WHERE session = ? ORDER BY id LIMIT 2");
    units.bind(1, session);
    if (units.step()) {
        // An unknown code falls back to millimetres.
        start.setting.unit = unit_of_code(units.whole(0)).value_or(display_unit::millimetres);
        start.setting.unit_text = units.text(1);
        if (units.step()) start.changed_later = true;
    }
    return start;
}

}  // namespace halvenmark
