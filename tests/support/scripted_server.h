#pragma once
// A loopback server that answers byte by byte as a test scripts it: headers sent one byte a second,
// a body that never ends, an answer that sends more than it says. Each connection reads the
// request's headers and then runs the script, which writes raw bytes and pauses; the connection
// closes when the script returns. Only 127.0.0.1.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/loopback_socket.h"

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
        // A client that reads nothing fills the line: the wait is short so a stop is seen.
        const int ready = WaitWritable(fd_, 20);
        if (ready < 0) return false;
        if (ready == 0) continue;
        const long n = SendSome(fd_, bytes.data(), bytes.size());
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
      ResetAtClose(fd_);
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
    Answer(ScriptedServer& server, Socket fd, std::string request)
        : server_(server), fd_(fd), request_(std::move(request)) {}
    ScriptedServer& server_;
    Socket fd_;
    std::string request_;
    bool reset_ = false;
  };
  using Script = std::function<void(Answer&)>;

  explicit ScriptedServer(Script script) : script_(std::move(script)) {
    listener_ = BindLoopback(true, port_);
    if (listener_ == kNoSocket) return;
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
  ~ScriptedServer() { Stop(); }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  void Stop() {
    if (stopping_.exchange(true)) return;
    if (acceptor_.joinable()) acceptor_.join();
    if (listener_ != kNoSocket) CloseSocket(listener_);
    std::vector<std::thread> connections;
    {
      std::lock_guard lock(mutex_);
      for (const Socket fd : open_) ShutDown(fd);
      connections.swap(connections_);
    }
    for (std::thread& t : connections) t.join();
  }

 private:
  // Every wait is short, so the loops see a stop without a call that only a client could end.
  void AcceptLoop() {
    while (!stopping_) {
      if (WaitReadable(listener_, 20) <= 0) continue;
      const Socket fd = AcceptConnection(listener_);
      if (fd == kNoSocket) continue;
      std::lock_guard lock(mutex_);
      open_.push_back(fd);
      connections_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(Socket fd) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && !stopping_) {
      const int ready = WaitReadable(fd, 20);
      if (ready < 0) break;
      if (ready == 0) continue;
      const long n = ReceiveSome(fd, buffer, sizeof buffer);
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
    if (!reset) ShutDown(fd);
    CloseSocket(fd);
  }

  Script script_;
  Socket listener_ = kNoSocket;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<Socket> open_;
  std::vector<std::thread> connections_;
};

}  // namespace talvane::testing
