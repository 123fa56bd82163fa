// The few socket operations the test server needs, over Winsock on Windows
// and BSD sockets elsewhere. Handles are plain integers; kNoSocket is none.
#pragma once

#include <cstddef>
#include <cstdint>

namespace arvendel::testsupport::sockets {

using Handle = std::intptr_t;
inline constexpr Handle kNoSocket = -1;

// Starts the socket library for the caller (Winsock needs it); balanced by
// StopLibrary. False when it cannot be started.
bool StartLibrary();
void StopLibrary();

// A socket listening on 127.0.0.1 at a free port, which goes into `port`.
Handle ListenOnLoopback(std::uint16_t& port);
// A free loopback port with nothing listening on it.
std::uint16_t UnusedLoopbackPort();
// True when the socket becomes readable (or a connection waits) within the
// time.
bool WaitReadable(Handle socket, int milliseconds);
Handle Accept(Handle listener);
// Bytes received, 0 at the peer's end, negative on failure.
long Receive(Handle socket, char* buffer, std::size_t size);
// Sends all the bytes; false on failure.
bool SendAll(Handle socket, const char* data, std::size_t size);
// Ends the sending side (FIN); the socket can still receive.
void ShutdownSend(Handle socket);
void Close(Handle socket);
// Closes with a reset (RST) instead of an orderly end.
void Reset(Handle socket);

}  // namespace arvendel::testsupport::sockets
