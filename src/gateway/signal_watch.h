#pragma once

namespace halvenmark {

// SIGINT, SIGTERM and SIGHUP as something to wait for, not something that interrupts: they
// are blocked and read from a descriptor, so no work happens in a signal handler. Made before
// any thread starts, since threads inherit the blocked signals. SIGPIPE is ignored from then
// on: standard output closed by its reader (`| head`) must not end a recording; the failed
// write is the writer's to see. A child made by fork() gets both back as they were.
class signal_watch {
public:
    signal_watch();
    ~signal_watch();
    signal_watch(const signal_watch&) = delete;
    signal_watch& operator=(const signal_watch&) = delete;

    // Readable once a signal is pending.
    int fd() const { return fd_; }
    // The pending signal's number, or 0.
    int take();

private:
    int fd_ = -1;
};

}  // namespace halvenmark
