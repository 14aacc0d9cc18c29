#pragma once
// A loopback server that answers byte by byte as a test scripts it: headers sent one byte a second,
// a body that never ends, an answer that sends more than it says. Each connection reads the
// request's headers and then runs the script, which writes raw bytes and pauses; the connection
// closes when the script returns. Only 127.0.0.1.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace talvane::testing {

class ScriptedServer {
 public:
  // The script's side of one connection.
  class Answer {
   public:
    // Sends the bytes; false once the client has gone or the server stops.
    bool Send(std::string_view bytes) {
      while (!bytes.empty()) {
        if (server_.stopping_) return false;
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
      }
      return true;
    }
    // Waits; false when the server stops meanwhile.
    bool Pause(std::chrono::milliseconds wait) {
      const auto until = std::chrono::steady_clock::now() + wait;
      while (std::chrono::steady_clock::now() < until) {
        if (server_.stopping_) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(20), until - std::chrono::steady_clock::now()));
      }
      return !server_.stopping_;
    }
    // Ends the connection with a reset (RST) instead of the orderly close, as a server that
    // crashed or a middlebox that gave up would; the script returns right after.
    void Reset() {
      const linger abort{1, 0};
      ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      reset_ = true;
    }
    const std::string& request() const { return request_; }
    // The request line's path ("/a.zip" of "GET /a.zip HTTP/1.1").
    std::string path() const {
      const size_t start = request_.find(' ');
      if (start == std::string::npos) return {};
      const size_t end = request_.find(' ', start + 1);
      return request_.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    }

   private:
    friend class ScriptedServer;
    Answer(ScriptedServer& server, int fd, std::string request)
        : server_(server), fd_(fd), request_(std::move(request)) {}
    ScriptedServer& server_;
    int fd_;
    std::string request_;
    bool reset_ = false;
  };
  using Script = std::function<void(Answer&)>;

  explicit ScriptedServer(Script script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
  ~ScriptedServer() { Stop(); }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  void Stop() {
    if (stopping_.exchange(true)) return;
    ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    ::close(listener_);
    std::vector<std::thread> connections;
    {
      std::lock_guard lock(mutex_);
      for (const int fd : open_) ::shutdown(fd, SHUT_RDWR);
      connections.swap(connections_);
    }
    for (std::thread& t : connections) t.join();
  }

 private:
  void AcceptLoop() {
    while (!stopping_) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (stopping_) return;
        continue;
      }
      std::lock_guard lock(mutex_);
      open_.push_back(fd);
      connections_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    bool reset = false;
    if (request.find("\r\n\r\n") != std::string::npos) {
      Answer answer(*this, fd, std::move(request));
      script_(answer);
      reset = answer.reset_;
    }
    std::lock_guard lock(mutex_);
    std::erase(open_, fd);
    // A shutdown would send the orderly FIN ahead of the reset.
    if (!reset) ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }

  Script script_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<int> open_;
  std::vector<std::thread> connections_;
};

}  // namespace talvane::testing
