// The run's log, "Arvendel-Update.log" in the temporary folder: each step of
// the update with its time and, after a failure, why. Rewritten at every run.
// The temporary folder may be shared, so the file is opened without following
// a link and is readable by the user alone; a log that cannot be had so is
// not written, and the update runs on without it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace arvendel::sequence {

inline constexpr const char* kUpdateLogName = "Arvendel-Update.log";

// The platform's log file: written from the start, whole lines at a time.
class LogFile {
  public:
    virtual ~LogFile() = default;
    virtual void Write(std::string_view text) = 0;
};

// Opens `path` as above, emptied; null when it cannot be opened safely (a
// link, another user's file, a file with several names, or no access).
std::unique_ptr<LogFile> OpenLogFile(const std::string& path);

class UpdateLog {
  public:
    // The log in `temporaryFolder` (ending in its separator); one that cannot
    // be opened writes nothing.
    explicit UpdateLog(const std::string& temporaryFolder);
    // Tests write into a file of their own.
    explicit UpdateLog(std::unique_ptr<LogFile> file) : file_(std::move(file)) {}

    bool Open() const { return file_ != nullptr; }
    // One line, after the local time ("2026-12-19 16:40:01 "). Safe from any
    // thread.
    void Note(std::string_view line);

  private:
    std::mutex mutex_;
    std::unique_ptr<LogFile> file_;
};

// The local time as the log shows it: "2026-12-19 16:40:01".
std::string LogTime();

}  // namespace arvendel::sequence
