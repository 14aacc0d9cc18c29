#pragma once
// A real HTTP server on 127.0.0.1 at a free port, running on its own thread for one test.

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace talvane::testing {

class LoopbackServer {
 public:
  LoopbackServer() = default;
  ~LoopbackServer() { Stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& routes() { return server_; }

  // Binds and starts serving; call after the routes are set.
  void Start() {
    // Each answer closes its connection. A client that keeps its idle connections for the process
    // (WinHTTP's session does) would otherwise hold the stop below for the server's keep-alive wait,
    // 5 s, which no stop cuts short.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  void Stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }

  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return base() + path; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// The request's headers as "Name: value" lines, for handlers that echo what they were sent.
inline std::string HeaderLines(const httplib::Request& request) {
  std::string lines;
  for (const auto& [name, value] : request.headers) lines += name + ": " + value + "\n";
  return lines;
}

}  // namespace talvane::testing
