// Windows platform code: the updater's run on Windows.
#include "win32_app_platform.h"

#include <commctrl.h>
#include <winsock2.h>

#include <cstdio>

#include "package_file.h"
#include "update_dialog.h"
#include "update_log.h"
#include "wide_path.h"
#include "win32_error.h"

namespace arvendel::app::win32 {

namespace {

// Without its window the run does nothing, not even start the host: this
// run's log says so instead of keeping the last run's, and so does the
// standard error, which a launcher may keep.
void NoteWindowFailure(const std::string& systemText) {
    const std::string line = "the window could not be opened: " + systemText;
    sequence::UpdateLog(sequence::TemporaryFolder()).Note(line);
    std::fprintf(stderr, "Update: %s\n", line.c_str());
}

}  // namespace

Win32AppPlatform::~Win32AppPlatform() {
    if (socketsStarted_) {
        WSACleanup();
    }
}

bool Win32AppPlatform::StartNetwork() {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
        return false;
    }
    socketsStarted_ = true;
    // Only version 1.1 itself will do.
    return data.wVersion == MAKEWORD(1, 1);
}

void Win32AppPlatform::ShowMessage(std::string_view text) {
    messages_.Show(text);
}

DialogOutcome Win32AppPlatform::RunDialog() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    UpdateDialog dialog(instance_, procedure_, messages_);
    if (dialog.DoModal() == -1) {
        NoteWindowFailure(sequence::SystemErrorText(GetLastError()));
    }
    return {dialog.programFolder(), dialog.worker()};
}

void Win32AppPlatform::StartHost(const std::string& programPath) {
    StartProgram(programPath);
}

bool StartProgram(const std::string& programPath) {
    // The application name fixes the program file; the command line repeats
    // it in quotes, so that a folder name with blanks stays one argument.
    // The path is UTF-8, as every path of the program.
    const std::wstring widePath = sequence::WidePath(programPath);
    std::wstring commandLine = L"\"" + widePath + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(widePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace arvendel::app::win32
