#pragma once
// The few socket calls a scripted loopback server makes, the same on each system (its calls are in
// tests/support/<system>/loopback_socket.cpp). Every wait is bounded, so a server that is told to
// stop never sits in a call that only the other side could end.

#include <cstddef>
#include <cstdint>

namespace talvane::testing {

using Socket = std::intptr_t;
inline constexpr Socket kNoSocket = -1;

// A TCP socket bound to 127.0.0.1 at a free port, listening when `listens` (else every connection
// to the port is refused while it stays bound); `port` receives the port.
Socket BindLoopback(bool listens, int& port);
// Whether the socket can be read (a connection waits, for a listener) or written within the wait:
// 1 yes, 0 not yet, -1 it failed.
int WaitReadable(Socket socket, int milliseconds);
int WaitWritable(Socket socket, int milliseconds);
Socket AcceptConnection(Socket listener);
// Bytes moved, 0 at the other side's end, negative on failure; a write to a closed peer fails
// rather than ending the process.
long SendSome(Socket socket, const char* bytes, std::size_t size);
long ReceiveSome(Socket socket, char* bytes, std::size_t size);
// The close that follows sends a reset (RST) instead of the orderly end.
void ResetAtClose(Socket socket);
void ShutDown(Socket socket);
void CloseSocket(Socket socket);

}  // namespace talvane::testing
