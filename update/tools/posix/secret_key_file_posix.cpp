// Linux platform code: the secret key file, mode 0600.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "package_error.h"
#include "positioned_io.h"
#include "secret_key.h"
#include "secret_key_file.h"
#include "unique_fd.h"

namespace arvendel::tools {

using sequence::ErrorText;
using sequence::PackageError;
using sequence::UniqueFd;
using sequence::WriteFully;

void CreateSecretKeyFile(const std::string& path, std::string_view text) {
    // O_EXCL makes the check for an existing file and the creation one step, and a symbolic link
    // at `path` counts as existing. The mode given here keeps others out from the first moment.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.Valid()) {
        throw PackageError("cannot create " + path + ": " + std::strerror(errno) +
                           (errno == EEXIST ? " (an existing key is never overwritten)" : ""));
    }
    // Starts only after this call has created the file, so the cleanup below cannot remove a key
    // that was there before.
    try {
        // The mode given to open is narrowed by the umask only, never widened;
        // fchmod makes it exactly 0600 whatever the umask.
        if (::fchmod(fd.Get(), 0600) != 0) {
            throw PackageError("cannot write " + path + ": " + ErrorText());
        }
        WriteFully(fd.Get(), 0, text.data(), text.size(), path);
        // Waits for the disk, since keygen prints the public key once this function has returned.
        if (::fsync(fd.Get()) != 0) {
            throw PackageError("cannot write " + path + ": " + ErrorText());
        }
    } catch (const PackageError&) {
        fd.Reset();
        ::unlink(path.c_str());
        throw;
    }
}

SecretText ReadSecretKeyFile(const std::string& path, std::size_t limit) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid()) {
        throw PackageError("cannot open the key file " + path + ": " + std::strerror(errno));
    }
    // With a limit of 4096 the buffer holds 4097 bytes, and a count of 4097 shows that the file is
    // too long.
    SecretText text(limit + 1);
    const ssize_t count = ::read(fd.Get(), text.data(), text.size());
    if (count < 0) {
        throw PackageError("cannot read the key file " + path + ": " + std::strerror(errno));
    }
    // An empty file gives an empty text and no error here; judging the content is left to the
    // caller.
    text.Shorten(static_cast<std::size_t>(count));
    return text;
}

}  // namespace arvendel::tools
