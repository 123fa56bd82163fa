// Linux platform code: the test server's sockets over BSD sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "socket_ops.h"

namespace arvendel::testsupport::sockets {

namespace {

sockaddr_in LoopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Port 0 in the bind asks the kernel for a free port, and getsockname reads back which one it
// chose. On failure the socket is closed and `port` keeps the caller's value.
int BoundSocket(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

bool StartLibrary() {
    return true;
}
void StopLibrary() {}

// The connection queue exists once listen succeeds, so a client may connect before the first
// Accept and wait there.
Handle ListenOnLoopback(std::uint16_t& port) {
    const int fd = BoundSocket(port);
    if (fd < 0) {
        return kNoSocket;
    }
    if (::listen(fd, 16) != 0) {
        ::close(fd);
        return kNoSocket;
    }
    return fd;
}

// Gives 0 when no socket could be bound, since `port` is then never written.
std::uint16_t UnusedLoopbackPort() {
    std::uint16_t port = 0;
    const int fd = BoundSocket(port);
    if (fd >= 0) {
        // Bound but never listening, and closed: connections are refused.
        ::close(fd);
    }
    return port;
}

// poll also reports a hangup or an error as an event, so a connection that ended counts as
// readable and the next Receive tells how it ended. A timeout and a failed poll both give false.
bool WaitReadable(Handle socket, int milliseconds) {
    pollfd entry{static_cast<int>(socket), POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) > 0;
}

// The close-on-exec flag is asked for again here because an accepted socket does not inherit it
// from the listener.
Handle Accept(Handle listener) {
    const int fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? kNoSocket : fd;
}

// A signal that interrupts the wait is no failure of the connection, so the call is repeated.
// Other errors come back negative.
long Receive(Handle socket, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t received = ::recv(static_cast<int>(socket), buffer, size, 0);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        return static_cast<long>(received);
    }
}

// send may take only part of the bytes, so the loop advances by what was taken until none are
// left. MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
// would by default end the whole test process.
bool SendAll(Handle socket, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(static_cast<int>(socket), data, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

void ShutdownSend(Handle socket) {
    ::shutdown(static_cast<int>(socket), SHUT_WR);
}

void Close(Handle socket) {
    ::close(static_cast<int>(socket));
}

// Lingering switched on with a time of zero makes close drop unsent data and send RST instead of
// FIN, so the option must be set before the close.
void Reset(Handle socket) {
    const linger immediate{1, 0};
    ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
    ::close(static_cast<int>(socket));
}

}  // namespace arvendel::testsupport::sockets
