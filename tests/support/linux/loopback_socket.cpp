/*
 * Linux versions of the loopback socket calls, each a thin wrapper over one POSIX call with the
 * Socket handle cast to a file descriptor. Wait backs both readiness checks, and sends use
 * MSG_NOSIGNAL.
 */
#include "tests/support/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace talvane::testing {
namespace {

int Wait(Socket socket, short events, int milliseconds) {
  pollfd f = {static_cast<int>(socket), events, 0};
  const int ready = ::poll(&f, 1, milliseconds);
  // poll's 0 (time ran out) and -1 (failure) pass straight through as "not yet" and "failed".
  if (ready <= 0) return ready;
  // A hang-up or error counts as ready, so the caller's next read or write meets the end or the
  // failure instead of waiting again.
  return (f.revents & (events | POLLHUP | POLLERR)) ? 1 : 0;
}

}  // namespace

Socket BindLoopback(bool listens, int& port) {
  // port stays 0 on every path that returns kNoSocket.
  port = 0;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return kNoSocket;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The address's port is 0, so bind takes a free one; getsockname then reads back which port that
  // was.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || (listens && ::listen(fd, 16) != 0) ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    return kNoSocket;
  }
  port = ntohs(address.sin_port);
  return fd;
}

int WaitReadable(Socket socket, int milliseconds) { return Wait(socket, POLLIN, milliseconds); }
int WaitWritable(Socket socket, int milliseconds) { return Wait(socket, POLLOUT, milliseconds); }

Socket AcceptConnection(Socket listener) {
  // SOCK_CLOEXEC keeps the accepted connection from passing into programs the test starts with
  // exec.
  const int fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
  return fd < 0 ? kNoSocket : fd;
}

long SendSome(Socket socket, const char* bytes, std::size_t size) {
  return static_cast<long>(::send(static_cast<int>(socket), bytes, size, MSG_NOSIGNAL));
}

long ReceiveSome(Socket socket, char* bytes, std::size_t size) {
  return static_cast<long>(::recv(static_cast<int>(socket), bytes, size, 0));
}

void ResetAtClose(Socket socket) {
  // Linger on with a zero timeout makes the later close drop unsent data and send RST.
  const linger abort{1, 0};
  ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

void ShutDown(Socket socket) { ::shutdown(static_cast<int>(socket), SHUT_RDWR); }
void CloseSocket(Socket socket) { ::close(static_cast<int>(socket)); }

}  // namespace talvane::testing
