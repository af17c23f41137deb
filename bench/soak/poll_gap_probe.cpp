// Measures the window's poll from outside the program: loaded with LD_PRELOAD, it stands in
// front of QTimer::start(int), hands every call on to Qt unchanged, and notes for each timer
// when it was started and when that start made it due. The timer started most often is the
// poll: it re-arms itself at the end of every run (every 5 ms while there is work, else for
// its next periodic duty) and is re-armed early when the director posts. A start at or after
// the time the previous one made due ends a run of the poll, so the time between the two is
// how late that run came and how long it took: the gap in which the window did not answer.
// At exit it writes one line to the file named by HALVENMARK_POLL_PROBE_OUT (else standard
// error), leaving out the first HALVENMARK_POLL_PROBE_WARMUP_S seconds (default 10) of start-up,
// counted from the first start of any timer.
#include <dlfcn.h>

#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>

namespace {

double seconds_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct timer_record {
    unsigned long long starts = 0;
    double last = 0;
    double due = 0;
    double longest_late = 0;     // past the due time, the run included
    double longest_late_at = 0;  // seconds after the first start of any timer
    double longest_between = 0;  // between two starts
};

class probe {
public:
    probe() {
        const char* warmup_text = std::getenv("HALVENMARK_POLL_PROBE_WARMUP_S");
        warmup_ = warmup_text ? std::atof(warmup_text) : 10;
    }

    void started(const QTimer* timer, int msec) {
        const double now = seconds_now() - loaded_at_;
        std::lock_guard hold(mutex_);
        timer_record& r = timers_[timer];
        if (r.starts > 0 && r.last >= warmup_) {
            r.longest_between = std::max(r.longest_between, now - r.last);
            if (now >= r.due && now - r.due > r.longest_late) {
                r.longest_late = now - r.due;
                r.longest_late_at = now;
            }
        }
        r.last = now;
        r.due = now + msec / 1000.0;
        ++r.starts;
    }

    void report() {
        std::lock_guard hold(mutex_);
        const timer_record* poll = nullptr;
        for (const auto& [timer, r] : timers_)
            if (!poll || r.starts > poll->starts) poll = &r;
        const char* path = std::getenv("HALVENMARK_POLL_PROBE_OUT");
        std::FILE* out = path ? std::fopen(path, "w") : nullptr;
        if (!out) out = stderr;
        if (poll)
            std::fprintf(
                out, "polls %llu  longest gap %.1f ms at %.0f s  (longest time between polls %.0f ms)\n",
                poll->starts, poll->longest_late * 1000, poll->longest_late_at, poll->longest_between * 1000);
        else
            std::fprintf(out, "polls 0\n");
        if (out != stderr) std::fclose(out);
    }

private:
    const double loaded_at_ = seconds_now();
    double warmup_ = 10;
    std::mutex mutex_;
    std::map<const QTimer*, timer_record> timers_;
};

// Never destroyed: Qt may still start a timer while the process ends.
probe& the_probe() {
    static probe* const instance = [] {
        auto* created = new probe;
        std::atexit([] { the_probe().report(); });
        return created;
    }();
    return *instance;
}

using start_function = void (*)(QTimer*, int);

start_function qt_start() {
    static const auto function = reinterpret_cast<start_function>(dlsym(RTLD_NEXT, "_ZN6QTimer5startEi"));
    return function;
}

}  // namespace

void QTimer::start(int msec) {
    the_probe().started(this, msec);
    qt_start()(this, msec);
}
