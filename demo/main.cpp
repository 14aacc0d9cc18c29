// talvane-demo-site: the publisher's pages, the product site, the file host and the packs, served
// on 127.0.0.1 for trying the program and for its end-to-end tests.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "demo_content.h"
#include "roster.h"
#include "site.h"
#include "site_paths.h"

namespace {

// Prints the options and returns 2, the exit status main gives for any argument it does not
// accept.
int Usage() {
  std::fprintf(stderr,
               "Usage: talvane-demo-site [--port N] [--roster FILE] [--other-version] [--warning TEXT] [--access-log]\n"
               "                         [--hold-pictures] [--huge-pictures] [--slow-config SECONDS]\n"
               "Serves the demo site on 127.0.0.1 (a free port when none is given) and prints its address.\n"
               "--hold-pictures holds every skin picture's answer (printing \"held PATH\" as each arrives)\n"
               "until hold/release is asked for, to show how the program fares with a site that hangs.\n"
               "--huge-pictures serves small files that decode huge (4096 x 4096 JPEG and PNG, 5600 x 5600\n"
               "and 20000 x 20000 PNG, by turns) for every preview and skin picture.\n"
               "--slow-config answers the configuration page only after that many seconds (up to 60), as a\n"
               "slow publisher does.\n");
  return 2;
}

// The skin pictures' answers, held until the release is asked for; from then on none is held.
class PictureHold {
 public:
  // Runs on the server thread that is answering the picture request and blocks it until Release;
  // after Release it returns at once without printing, so only requests that arrive before the
  // release are held.
  void Hold(const std::string& path) {
    std::unique_lock lock(mutex_);
    if (released_) return;
    std::printf("held %s\n", path.c_str());
    std::fflush(stdout);
    // The predicate guards against spurious wakeups, and against a Release that lands between the
    // print and the wait.
    changed_.wait(lock, [this] { return released_; });
  }
  // Sets the flag under the same mutex that Hold checks, then wakes every waiting Hold together.
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  bool accessLog = false;  // one line per request on stdout: status and path
  bool holdPictures = false;
  double slowConfigSeconds = 0;
  std::filesystem::path roster;
  talvane::demo::DemoOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value but comes last fails this test, so it falls through to Usage
    // like an unknown option.
    const bool hasValue = i + 1 < argc;
    // std::atoi yields 0 for text that is not a number, and a port of 0 then means a free port.
    if (a == "--port" && hasValue)
      port = std::atoi(argv[++i]);
    else if (a == "--roster" && hasValue)
      roster = argv[++i];
    else if (a == "--warning" && hasValue)
      options.startupWarning = argv[++i];
    else if (a == "--other-version")
      options.otherVersion = true;
    else if (a == "--access-log")
      accessLog = true;
    else if (a == "--hold-pictures")
      holdPictures = true;
    else if (a == "--huge-pictures")
      options.hugePictures = true;
    else if (a == "--slow-config" && hasValue)
      slowConfigSeconds = std::atof(argv[++i]);
    else
      return Usage();
  }
  // The slow-config test is a negated range, so a NaN from atof, which fails both comparisons, is
  // refused too.
  if (port < 0 || port > 65535 || !(slowConfigSeconds >= 0 && slowConfigSeconds <= 60)) return Usage();
  if (roster.empty()) roster = talvane::demo::DefaultRosterFile();
  // An empty path from DefaultRosterFile reads as no heroes, so the program ends just below.
  auto heroes = talvane::demo::ReadRoster(roster);
  if (heroes.empty()) {
    std::fprintf(stderr, "talvane-demo-site: no heroes in the roster '%s' (give one with --roster)\n", roster.c_str());
    return 1;
  }

  httplib::Server server;
  // Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which would let a second site
  // share a port in use and split the requests between the two.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // bind_to_any_port returns the chosen port, or −1 when binding fails; an explicit port that
  // cannot be bound is turned into −1, so one check below covers both cases.
  if (port == 0)
    port = server.bind_to_any_port("127.0.0.1");
  else if (!server.bind_to_port("127.0.0.1", port))
    port = -1;
  if (port <= 0) {
    std::fprintf(stderr, "talvane-demo-site: cannot listen on 127.0.0.1\n");
    return 1;
  }
  // Built only after binding, so it carries the real port even when the system picked it; the demo
  // content's absolute links are built from it.
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
  const talvane::demo::DemoContent content = talvane::demo::BuildDemoContent(std::move(heroes), base, options);
  talvane::demo::AddDemoRoutes(server, content);
  PictureHold hold;
  const std::string pictures = "/" + std::string(talvane::demo::kSkinPicturePath);
  const std::string configPage = "/" + std::string(talvane::demo::kConfigPagePath);
  if (holdPictures || slowConfigSeconds > 0) {
    // One handler serves both options. It runs before routing, on the request's worker thread, and
    // returning Unhandled lets the normal route answer once the hold or sleep is over. `hold` is
    // captured by reference; it lives in main until listen_after_bind returns.
    server.set_pre_routing_handler([&hold, holdPictures, pictures, slowConfigSeconds, configPage](
                                       const httplib::Request& request, httplib::Response&) {
      if (holdPictures && request.path.starts_with(pictures)) hold.Hold(request.path);
      if (slowConfigSeconds > 0 && request.path == configPage)
        std::this_thread::sleep_for(std::chrono::duration<double>(slowConfigSeconds));
      return httplib::Server::HandlerResponse::Unhandled;
    });
  }
  if (holdPictures) {
    // Registered only with --hold-pictures; without that option this path has no route.
    server.Get("/hold/release", [&hold](const httplib::Request&, httplib::Response& response) {
      hold.Release();
      response.set_content("released\n", "text/plain");
    });
  }
  if (accessLog) {
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
      std::printf("%d %s\n", response.status, request.target.c_str());
      std::fflush(stdout);
    });
  }

  // The address is printed and flushed before listening, so a process reading this output learns
  // it; the socket is already bound, so connections made right away wait until the server accepts
  // them.
  std::printf("%s\n", base.c_str());
  std::fflush(stdout);
  // Blocks, serving requests until the server stops; returns 1 when listening fails.
  return server.listen_after_bind() ? 0 : 1;
}
