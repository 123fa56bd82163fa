// Windows platform code: a test's child process, started with CreateProcessW
// and ended with TerminateProcess.
#include <windows.h>

#include <gtest/gtest.h>

#include "child_process.h"
#include "wide_path.h"

namespace arvendel::sequence::tests {

struct ChildProcess::Handle {
    PROCESS_INFORMATION process{};
};

// The cut drops the last separator too, so callers must add one before a file name.
std::string TestProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::string folder = Utf8Path(std::wstring_view(path, length));
    return folder.substr(0, folder.find_last_of("\\/"));
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : handle_(new Handle) {
    // The test's arguments hold no quotes or backslashes before quotes.
    std::wstring commandLine = L"\"" + WidePath(program) + L"\"";
    // Each argument gets its own quotes, so one that holds spaces still arrives as a single
    // argument.
    for (const std::string& argument : arguments) {
        commandLine += L" \"" + WidePath(argument) + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // CreateProcessW may write into the command line, hence the mutable buffer. A failed start
    // only records a test failure; the process handle then stays null, which the other methods
    // check for.
    EXPECT_TRUE(CreateProcessW(WidePath(program).c_str(), commandLine.data(), nullptr, nullptr,
                               FALSE, 0, nullptr, nullptr, &startup, &handle_->process))
        << program;
}

ChildProcess::~ChildProcess() {
    Kill();
    if (handle_->process.hProcess != nullptr) {
        CloseHandle(handle_->process.hProcess);
        CloseHandle(handle_->process.hThread);
    }
    delete handle_;
}

bool ChildProcess::Running() {
    return handle_->process.hProcess != nullptr &&
           WaitForSingleObject(handle_->process.hProcess, 0) == WAIT_TIMEOUT;
}

// TerminateProcess returns before the process has ended, so the wait makes sure it is gone, and
// its open files with it. A later Wait then returns 9.
void ChildProcess::Kill() {
    if (Running()) {
        TerminateProcess(handle_->process.hProcess, 9);
        WaitForSingleObject(handle_->process.hProcess, INFINITE);
    }
}

// Returns -1 for a process that never started. It may follow Kill, because the handle stays open
// until the destructor.
int ChildProcess::Wait() {
    if (handle_->process.hProcess == nullptr) {
        return -1;
    }
    WaitForSingleObject(handle_->process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(handle_->process.hProcess, &code);
    return static_cast<int>(code);
}

}  // namespace arvendel::sequence::tests
