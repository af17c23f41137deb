#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace halvenmark::testing {

// A program a test runs as the operator would: in a folder of its own, its standard output
// and error in a file, stopped by its pid. A child still running at the end is killed.
class child_process {
public:
    // `environment` comes after the test's own environment, or stands alone (as udevd gives
    // its programs only the device's properties) when `inherit_environment` is false.
    child_process(const std::string& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& folder, const std::vector<std::string>& environment,
                  const std::filesystem::path& output, bool inherit_environment = true) {
        std::vector<std::string> args = {program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env;
        for (char** entry = environ; inherit_environment && *entry != nullptr; ++entry)
            env.emplace_back(*entry);
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        for (auto& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        const std::string folder_text = folder.string(), output_text = output.string();
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            const int out = ::open(output_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || ::chdir(folder_text.c_str()) != 0) ::_exit(127);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~child_process() {
        if (!status_) {
            ::kill(pid_, SIGKILL);
            wait(10);
        }
    }
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    pid_t pid() const { return pid_; }
    void send(int signal) {
        if (!status_) ::kill(pid_, signal);
    }
    // Its exit status (128 plus the signal's number when a signal ended it), or none when it
    // is still running after `seconds`.
    std::optional<int> wait(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!status_) {
            int raw = 0;
            const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
            if (done == pid_) {
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace halvenmark::testing
