// Windows platform code: a child process with its output read through pipes.
#include <windows.h>

#include <stdexcept>
#include <thread>

#include "program_run.h"

namespace arvendel::sitehost::testing {

namespace {

// One argument as the C runtime of the child splits its command line back:
// quoted, with the backslashes before a quote doubled.
std::string Quote(const std::string& argument) {
    // Runs a child program and collects what it writes. The arguments are quoted into one command
    // line, the child gets the write ends of two pipes as its output and error streams, and both
    // are read to their end before the exit code is fetched. The small helpers after it give tests
    // the platform's form of a text and a check of file attributes.
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote: one before a quote becomes three,
        // while the one in C:\x stays single.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows, so trailing backslashes are doubled, or the last would escape it.
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

void ReadAll(HANDLE pipe, std::string& text) {
    char block[4096];
    DWORD count = 0;
    while (ReadFile(pipe, block, sizeof block, &count, nullptr) && count > 0) {
        text.append(block, count);
    }
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    if (!CreatePipe(&outRead, &outWrite, &inheritable, 0) ||
        !CreatePipe(&errRead, &errWrite, &inheritable, 0)) {
        throw std::runtime_error("CreatePipe failed");
    }
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    std::string commandLine = Quote(program);
    for (const std::string& argument : arguments) {
        commandLine += ' ' + Quote(argument);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &process)) {
        throw std::runtime_error("CreateProcess " + program + " failed, error " +
                                 std::to_string(GetLastError()));
    }
    // The parent's write ends must be closed before reading, because a pipe reports its end only
    // when no write handle is left.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    ProgramRun run;
    // Both pipes are drained at the same time. Read one after the other, a child blocked on the
    // full second pipe would never close the first.
    std::thread errReader([&] { ReadAll(errRead, run.err); });
    ReadAll(outRead, run.out);
    errReader.join();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    run.exitStatus = static_cast<int>(code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(outRead);
    CloseHandle(errRead);
    return run;
}

extern const char kTextEAcute[] = "\xe9";

bool HasUsualPermissions(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

}  // namespace arvendel::sitehost::testing
