// Linux platform code: a child process with its output read through pipes.
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "program_run.h"

namespace arvendel::sitehost::testing {

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    }
    // The pointers lead into `program` and `arguments`, which outlive the call; execv reads up to
    // the closing null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    }
    if (child == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        setenv("LC_ALL", "C.UTF-8", 1);
        execv(program.c_str(), argv.data());
        // _exit skips the exit handlers and unflushed stdio buffers that the child copied from the
        // tests; exit would run and write them a second time.
        _exit(127);
    }
    // A pipe ends for its reader only once no write end is open, so without these closes the loop
    // below would wait for ever.
    close(outPipe[1]);
    close(errPipe[1]);
    ProgramRun run;
    // Both pipes are watched together: reading one to its end first could leave the child blocked
    // on the other once that is full.
    pollfd streams[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (poll(streams, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0) {
                continue;
            }
            char block[4096];
            const ssize_t count = read(streams[i].fd, block, sizeof block);
            if (count > 0) {
                texts[i]->append(block, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                close(streams[i].fd);
                // poll passes over a negative descriptor and clears its revents, so the ended
                // stream stays quiet while the other goes on.
                streams[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A program killed by signal 9 gives 137, as in a shell.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

extern const char kTextEAcute[] = "\xc3\xa9";

bool HasUsualPermissions(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return false;
    }
    // The umask can only be read by setting it, so the second call puts it back; with 022 the file
    // must be 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return (status.st_mode & 0777) == (0666 & ~mask);
}

}  // namespace arvendel::sitehost::testing
