#include "tests/support/loopback_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace talvane::testing {
namespace {

// Winsock answers nothing before its start; once per process is enough, and it is never ended:
// the servers of the last test may still close their sockets at exit.
void StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

SOCKET Raw(Socket socket) { return static_cast<SOCKET>(socket); }

int Wait(Socket socket, bool write, int milliseconds) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(Raw(socket), &set);
  fd_set failed;
  FD_ZERO(&failed);
  FD_SET(Raw(socket), &failed);
  timeval wait{milliseconds / 1000, (milliseconds % 1000) * 1000};
  const int ready = ::select(0, write ? nullptr : &set, write ? &set : nullptr, &failed, &wait);
  if (ready == SOCKET_ERROR) return -1;
  return ready > 0 ? 1 : 0;
}

}  // namespace

Socket BindLoopback(bool listens, int& port) {
  StartWinsock();
  port = 0;
  const SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return kNoSocket;
  // No other socket may take the port while this one holds it.
  BOOL exclusive = TRUE;
  ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 || (listens && ::listen(s, 16) != 0) ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::closesocket(s);
    return kNoSocket;
  }
  port = ntohs(address.sin_port);
  return static_cast<Socket>(s);
}

int WaitReadable(Socket socket, int milliseconds) { return Wait(socket, false, milliseconds); }
int WaitWritable(Socket socket, int milliseconds) { return Wait(socket, true, milliseconds); }

Socket AcceptConnection(Socket listener) {
  const SOCKET s = ::accept(Raw(listener), nullptr, nullptr);
  return s == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(s);
}

// A send to a closed peer is an error here, never a signal.
long SendSome(Socket socket, const char* bytes, std::size_t size) {
  return ::send(Raw(socket), bytes, static_cast<int>(size), 0);
}

long ReceiveSome(Socket socket, char* bytes, std::size_t size) {
  return ::recv(Raw(socket), bytes, static_cast<int>(size), 0);
}

void ResetAtClose(Socket socket) {
  const linger abort{1, 0};
  ::setsockopt(Raw(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
}

void ShutDown(Socket socket) { ::shutdown(Raw(socket), SD_BOTH); }
void CloseSocket(Socket socket) { ::closesocket(Raw(socket)); }

}  // namespace talvane::testing
