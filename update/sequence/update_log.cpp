/*
 * Opens the log file once, on construction, and turns each note into one line that starts with the
 * local time. The line goes out in a single write under the mutex, so notes from several threads
 * do not mix; without a file they are dropped.
 */
#include "update_log.h"

#include <ctime>

namespace arvendel::sequence {

UpdateLog::UpdateLog(const std::string& temporaryFolder)
    : file_(OpenLogFile(temporaryFolder + kUpdateLogName)) {}

void UpdateLog::Note(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (file_ == nullptr) {
        return;
    }
    std::string text = LogTime();
    text += ' ';
    text += line;
    text += '\n';
    file_->Write(text);
}

std::string LogTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

}  // namespace arvendel::sequence
