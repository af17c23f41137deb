#pragma once

#include "export_file.h"
#include "journal_reader.h"

namespace halvenmark {

enum class export_format {
    range_history,  // the file "Save History" writes
    jsonl,          // per reading, the object the broker gets, one per line
};

// Writes one session of the journal into `file`. Throws journal_error when the journal
// cannot be read; the file's own failures are left to its finish().
void export_session(journal_reader& journal, const session_summary& session, export_format format,
                    export_file& file);

// A tank length as the operator would have typed it: a whole number of millimetres without a
// point ("3000"), any other as number text.
std::string typed_length(double millimetres);

}  // namespace halvenmark
