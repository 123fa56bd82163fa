// Windows platform code: the test server's sockets over Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>

#include "socket_ops.h"

namespace arvendel::testsupport::sockets {

namespace {

// Handle is signed and SOCKET unsigned, but both are pointer-sized, so a handle survives the trip
// in both directions.
SOCKET ToSocket(Handle handle) {
    return static_cast<SOCKET>(handle);
}

sockaddr_in LoopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binding to port 0 lets the system choose a free port, which getsockname then reports. `port` is
// written only on success.
SOCKET BoundSocket(std::uint16_t& port) {
    const SOCKET fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (fd == INVALID_SOCKET) {
        return INVALID_SOCKET;
    }
    sockaddr_in address = LoopbackAddress(0);
    int length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(fd);
        return INVALID_SOCKET;
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

// Winsock counts successful starts per process, so several users may each start it, provided each
// success is matched by one StopLibrary. 2.2 is the version asked for.
bool StartLibrary() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

void StopLibrary() {
    WSACleanup();
}

Handle ListenOnLoopback(std::uint16_t& port) {
    const SOCKET fd = BoundSocket(port);
    if (fd == INVALID_SOCKET) {
        return kNoSocket;
    }
    if (::listen(fd, 16) != 0) {
        ::closesocket(fd);
        return kNoSocket;
    }
    return static_cast<Handle>(fd);
}

// Closed without ever listening, so a connection attempt finds no listener. The result is 0 when
// no socket could be bound.
std::uint16_t UnusedLoopbackPort() {
    std::uint16_t port = 0;
    const SOCKET fd = BoundSocket(port);
    if (fd != INVALID_SOCKET) {
        ::closesocket(fd);
    }
    return port;
}

bool WaitReadable(Handle socket, int milliseconds) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(ToSocket(socket), &readable);
    // select takes seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
    timeval timeout{milliseconds / 1000, (milliseconds % 1000) * 1000};
    // Winsock ignores the first argument, which BSD sockets use for the highest descriptor plus
    // one. A timeout (0) and a failure (negative) both give false.
    return ::select(0, &readable, nullptr, nullptr, &timeout) > 0;
}

Handle Accept(Handle listener) {
    const SOCKET fd = ::accept(ToSocket(listener), nullptr, nullptr);
    return fd == INVALID_SOCKET ? kNoSocket : static_cast<Handle>(fd);
}

// recv takes an int length, so a larger size is capped; the caller then just gets fewer bytes.
// SOCKET_ERROR is -1, which meets the rule that failures are negative.
long Receive(Handle socket, char* buffer, std::size_t size) {
    const int chunk = size > INT_MAX ? INT_MAX : static_cast<int>(size);
    return ::recv(ToSocket(socket), buffer, chunk, 0);
}

// Sends in pieces of at most INT_MAX bytes and advances by what send accepted, which may be less
// than the piece. Windows raises no signal for a closed connection, so no flag is needed.
bool SendAll(Handle socket, const char* data, std::size_t size) {
    while (size > 0) {
        const int chunk = size > INT_MAX ? INT_MAX : static_cast<int>(size);
        const int sent = ::send(ToSocket(socket), data, chunk, 0);
        if (sent == SOCKET_ERROR) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

void ShutdownSend(Handle socket) {
    ::shutdown(ToSocket(socket), SD_SEND);
}

void Close(Handle socket) {
    ::closesocket(ToSocket(socket));
}

// With lingering on and a time of zero, closesocket drops unsent data and resets the connection.
// The option has to be set before the close.
void Reset(Handle socket) {
    const linger immediate{1, 0};
    ::setsockopt(ToSocket(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&immediate),
                 sizeof immediate);
    ::closesocket(ToSocket(socket));
}

}  // namespace arvendel::testsupport::sockets
