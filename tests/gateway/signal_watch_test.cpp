#include "signal_watch.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace halvenmark {
namespace {

TEST(signal_watch, a_pending_ending_signal_is_read_from_its_descriptor) {
    signal_watch endings;
    EXPECT_EQ(endings.take(), 0);
    ::kill(::getpid(), SIGHUP);
    EXPECT_EQ(endings.take(), SIGHUP);
}

// The blocked mask and an ignored SIGPIPE pass through fork and exec: a program the window
// starts (a browser) must not inherit them.
TEST(signal_watch, a_child_process_takes_the_signals_as_usual) {
    signal_watch endings;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sigset_t blocked;
        pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        struct sigaction pipe {};
        sigaction(SIGPIPE, nullptr, &pipe);
        const bool as_usual = !sigismember(&blocked, SIGTERM) && !sigismember(&blocked, SIGINT) &&
                              !sigismember(&blocked, SIGHUP) && pipe.sa_handler == SIG_DFL;
        ::_exit(as_usual ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace halvenmark
