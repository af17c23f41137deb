#include "clock.h"

#include <chrono>
#include <thread>

namespace halvenmark {

double wall_clock::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double wall_clock::steady() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void wall_clock::sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void wall_clock::sleep_unless_woken(wake_signal& wake, double seconds) {
    if (seconds > 0) wake.wait_for(seconds, [] { return false; });
}

}  // namespace halvenmark
