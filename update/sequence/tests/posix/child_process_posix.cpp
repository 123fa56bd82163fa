// Linux platform code: a test's child process, started with posix_spawn and
// ended with SIGKILL.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>

#include "child_process.h"

// Starts a program with the test's own environment and follows its pid until the child has been
// collected. Running polls, Wait blocks, and Kill sends SIGKILL and then waits. Whichever collects
// the child sets ended and keeps the status, so a pid the system may have given to another process
// is not signalled or waited for again.
extern char** environ;

namespace arvendel::sequence::tests {

struct ChildProcess::Handle {
    pid_t pid = -1;
    bool ended = false;
    int status = 0;
};

std::string TestProgramFolder() {
    char path[PATH_MAX];
    // readlink adds no terminating null and returns -1 on failure, so the string is built from the
    // length.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string folder(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    return folder.substr(0, folder.rfind('/'));
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : handle_(new Handle) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&handle_->pid, program.c_str(), nullptr, nullptr, argv.data(), environ),
              0)
        << program;
}

ChildProcess::~ChildProcess() {
    if (handle_->pid > 0 && !handle_->ended) {
        Kill();
    }
    delete handle_;
}

bool ChildProcess::Running() {
    if (handle_->pid <= 0 || handle_->ended) {
        return false;
    }
    // With WNOHANG, waitpid returns 0 while the child is still running.
    if (::waitpid(handle_->pid, &handle_->status, WNOHANG) == handle_->pid) {
        handle_->ended = true;
    }
    return !handle_->ended;
}

void ChildProcess::Kill() {
    if (handle_->pid > 0 && !handle_->ended) {
        ::kill(handle_->pid, SIGKILL);
        Wait();
    }
}

int ChildProcess::Wait() {
    if (handle_->pid > 0 && !handle_->ended) {
        ::waitpid(handle_->pid, &handle_->status, 0);
        handle_->ended = true;
    }
    // A child ended by a signal, as after Kill, has no exit code and gives -1.
    return WIFEXITED(handle_->status) ? WEXITSTATUS(handle_->status) : -1;
}

}  // namespace arvendel::sequence::tests
