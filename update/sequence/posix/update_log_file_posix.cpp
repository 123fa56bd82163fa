// Linux platform code: the run's log file, opened without following a link,
// the user's own, mode 0600.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "unique_fd.h"
#include "update_log.h"

namespace arvendel::sequence {

namespace {

class PosixLogFile : public LogFile {
  public:
    explicit PosixLogFile(UniqueFd fd) : fd_(std::move(fd)) {}
    void Write(std::string_view text) override {
        while (!text.empty()) {
            const ssize_t written = ::write(fd_.Get(), text.data(), text.size());
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return;  // a full disk costs the log, not the update
            }
            text.remove_prefix(static_cast<std::size_t>(written));
        }
    }

  private:
    UniqueFd fd_;
};

}  // namespace

std::unique_ptr<LogFile> OpenLogFile(const std::string& path) {
    // Not truncated on opening: only a file found to be our own is emptied.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.Valid()) {
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid() || status.st_nlink != 1) {
        return nullptr;
    }
    if (::fchmod(fd.Get(), 0600) != 0 || ::ftruncate(fd.Get(), 0) != 0) {
        return nullptr;
    }
    return std::make_unique<PosixLogFile>(std::move(fd));
}

}  // namespace arvendel::sequence
