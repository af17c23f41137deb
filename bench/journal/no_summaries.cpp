// An accumulator that keeps nothing, for measuring the journal's writer without summaries:
// linked into a benchmark before the journal's library, it stands in for the library's own,
// which the linker then leaves out. The writer is otherwise the same code.
#include "summary_accumulator.h"

namespace halvenmark {

void summary_accumulator::start(summary_table&, int64_t, int64_t) {}
void summary_accumulator::add(summary_table&, const summary_reading&) {}
void summary_accumulator::save(summary_table&) {}

}  // namespace halvenmark
