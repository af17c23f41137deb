#pragma once

#include <cstdlib>

namespace halvenmark::fuzzing {

// A property the target checks: when it does not hold, the fuzzer is told by a crash.
inline void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace halvenmark::fuzzing
