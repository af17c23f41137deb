#include "signal_watch.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <mutex>
#include <stdexcept>

namespace halvenmark {

namespace {

sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// A program started from here (the browser a web link opens) takes the signals as usual: a
// blocked signal and an ignored SIGPIPE would outlive its exec. Only what is safe in a signal
// handler is called.
void restore_in_child() {
    const sigset_t set = ending_signals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_DFL);
}

}  // namespace

signal_watch::signal_watch() {
    static std::once_flag restoring;
    std::call_once(restoring, [] { pthread_atfork(nullptr, nullptr, restore_in_child); });
    const sigset_t set = ending_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0) throw std::runtime_error("cannot watch for SIGINT, SIGTERM and SIGHUP");
}

signal_watch::~signal_watch() { close(fd_); }

int signal_watch::take() {
    signalfd_siginfo info{};
    if (read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
    return static_cast<int>(info.ssi_signo);
}

}  // namespace halvenmark
