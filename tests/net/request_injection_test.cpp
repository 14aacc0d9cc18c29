// No text from outside reaches the network as a line of its own. A URL, header text, cookie text or
// proxy holding a control character, a file host page whose link or cookie value holds one, and a
// redirect whose Location holds one: each request path refuses it with the byte and its place, and
// the server on 127.0.0.1, which records every request it receives, never sees the header the text
// tried to add.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "net/cookie_jar.h"
#include "net/download.h"
#include "net/http_request.h"
#include "platform/files.h"
#include "platform/http_get.h"
#include "tests/support/file_host_page.h"
#include "tests/support/scripted_server.h"
#include "tests/support/temp_folder.h"

namespace talvane {
namespace {

using testing::ScriptedServer;

// What every hostile text tries to add to the request.
constexpr std::string_view kInjected = "injected=1";

// A server that keeps every request as it arrived and answers by path.
class RecordingServer {
 public:
  RecordingServer()
      : server_([this](ScriptedServer::Answer& a) {
          {
            std::lock_guard lock(mutex_);
            requests_.push_back(a.request());
          }
          a.Send(AnswerFor(a.path()));
        }) {}

  std::string url(const std::string& path) const { return server_.url(path); }
  // "http://127.0.0.1:PORT", without a path.
  std::string base() const { return server_.url(""); }

  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // The path of each request, in order.
  std::vector<std::string> paths() {
    std::vector<std::string> paths;
    for (const std::string& request : requests()) {
      const size_t start = request.find(' ') + 1;
      paths.push_back(request.substr(start, request.find(' ', start) - start));
    }
    return paths;
  }

 private:
  std::string AnswerFor(const std::string& path) const {
    const auto page = [](const std::string& html) {
      return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(html.size()) +
             "\r\n\r\n" + html;
    };
    if (path == "/host/link") {
      return page(testing::FileHostMainBlock(url("/pack.zip") + "\r\nCookie:" + std::string(kInjected), "V", "W"));
    }
    if (path == "/host/vid") {
      return page(testing::FileHostMainBlock(url("/pack.zip"), "V\r\nCookie: " + std::string(kInjected), "W"));
    }
    if (path == "/found" || path == "/found.zip") {
      return "HTTP/1.1 302 Found\r\nLocation: /page\rCookie: " + std::string(kInjected) +
             "\r\nContent-Length: 0\r\n\r\n";
    }
    if (path == "/moved") {
      return "HTTP/1.1 301 Moved Permanently\r\nLocation: " + base() + "\rCookie: " + std::string(kInjected) +
             "\r\nContent-Length: 0\r\n\r\n";
    }
    return page("<html>a page</html>");
  }

  std::mutex mutex_;
  std::vector<std::string> requests_;
  ScriptedServer server_;
};

std::string Position(const std::string& text, char byte) { return std::to_string(text.find(byte) + 1); }

// The refusal of a text `what` at the first `byte` of `text`.
std::string AddressRefused(const std::string& what, const std::string& text, char byte, const char* hex) {
  return what + " holds a control character (byte " + hex + " at position " + Position(text, byte) +
         "); it is not requested";
}
std::string HeaderRefused(const std::string& what, const std::string& text, char byte, const char* hex) {
  return what + " holds a control character (byte " + hex + " at position " + Position(text, byte) +
         "); nothing is requested";
}

template <typename T>
std::string ReasonOf(const Result<T>& result) {
  return result ? std::string() : result.reason();
}
std::string ReasonOf(const Status& status) { return status ? std::string() : status.reason(); }

TEST(RequestInjection, EveryRequestPathRefusesAControlCharacterAndTheServerSeesNoInjectedHeader) {
  RecordingServer server;
  TempFolder folder;
  const std::string target = folder.File("pack.zip");
  const std::string injection = "\r\nCookie: " + std::string(kInjected);

  const std::string pathUrl = server.url("/page" + injection);
  const std::string getUrl = server.url("/picture.jpg" + injection);
  const std::string downloadUrl = server.url("/pack.zip" + injection);
  const std::string packPageUrl = server.url("/host/page" + injection);
  const std::string bareLf = "X-Mine: 1\nCookie: " + std::string(kInjected);
  const std::string bareCr = "User-Agent: Tool/1\rCookie: " + std::string(kInjected);
  const std::string cookieText = "a=1\r\nX-Other: " + std::string(kInjected);
  const std::string proxy = "127.0.0.1:3128\r\nX-Other: " + std::string(kInjected);
  const std::string link = server.url("/pack.zip") + "\r\nCookie:" + std::string(kInjected);
  const std::string vid = "V\r\nCookie: " + std::string(kInjected);
  const std::string location = "/page\rCookie: " + std::string(kInjected);
  const std::string moved = server.base() + "\rCookie: " + std::string(kInjected) + "/moved";

  struct Case {
    const char* what;
    std::function<std::string()> run;  // the reason of the failure; empty when it succeeded
    std::string reason;                // what the reason holds
    std::vector<std::string> asked;    // the paths the server was asked for
  };
  const std::vector<Case> cases = {
      {"page request, CR LF in the URL (and so in the Referer)",
       [&] { return ReasonOf(HttpRequest(pathUrl)); },
       AddressRefused("the address", pathUrl, '\r', "0x0D"),
       {}},
      {"page request, a header text with a lone LF",
       [&] {
         HttpCall call;
         call.headerText = bareLf;
         return ReasonOf(HttpRequest(server.url("/page"), call));
       },
       HeaderRefused("the header text", bareLf, '\n', "0x0A"),
       {}},
      {"page request, a User-Agent line with a lone CR",
       [&] {
         HttpCall call;
         call.headerText = bareCr;
         return ReasonOf(HttpRequest(server.url("/page"), call));
       },
       HeaderRefused("the header text", bareCr, '\r', "0x0D"),
       {}},
      {"page request, a cookie text with CR LF",
       [&] {
         HttpCall call;
         call.cookieText = cookieText;
         return ReasonOf(HttpRequest(server.url("/page"), call));
       },
       HeaderRefused("the cookie text", cookieText, '\r', "0x0D"),
       {}},
      {"page request, a proxy with CR LF",
       [&] {
         HttpCall call;
         call.proxy = proxy;
         return ReasonOf(HttpRequest(server.url("/page"), call));
       },
       AddressRefused("the proxy address", proxy, '\r', "0x0D"),
       {}},
      {"plain GET, CR LF in the URL",
       [&] { return ReasonOf(HttpGetBytes(getUrl)); },
       AddressRefused("the address", getUrl, '\r', "0x0D"),
       {}},
      {"download, CR LF in the link",
       [&] { return ReasonOf(DownloadToFile(downloadUrl, target, nullptr)); },
       AddressRefused("the address", downloadUrl, '\r', "0x0D"),
       {}},
      {"download page, CR LF in the pack URL",
       [&] { return ReasonOf(ResolveDownloadLink(packPageUrl)); },
       "no download page: " + AddressRefused("the address", packPageUrl, '\r', "0x0D"),
       {}},
      {"download page whose link holds CR LF",
       [&] {
         const Result<std::string> resolved = ResolveDownloadLink(server.url("/host/link"));
         if (!resolved) return resolved.reason();
         return ReasonOf(DownloadToFile(*resolved, target, nullptr));
       },
       AddressRefused("the address", link, '\r', "0x0D"),
       {"/host/link"}},
      {"download page whose cookie value holds CR LF",
       [&] { return ReasonOf(ResolveDownloadLink(server.url("/host/vid"))); },
       "no download page: " + HeaderRefused("the page's cookie value \"vid\"", vid, '\r', "0x0D"),
       {"/host/vid"}},
      {"page request, a redirect whose Location holds a CR",
       [&] { return ReasonOf(HttpRequest(server.url("/found"))); },
       "refused after 0 bytes: " + AddressRefused("the answer's Location", location, '\r', "0x0D"),
       {"/found"}},
      {"plain GET, a redirect whose Location holds a CR",
       [&] { return ReasonOf(HttpGetBytes(server.url("/found"))); },
       "refused after 0 bytes: " + AddressRefused("the answer's Location", location, '\r', "0x0D"),
       {"/found"}},
      {"download, a redirect whose Location holds a CR",
       [&] { return ReasonOf(DownloadToFile(server.url("/found.zip"), target, nullptr)); },
       "refused after 0 bytes: " + AddressRefused("the answer's Location", location, '\r', "0x0D"),
       {"/found.zip"}},
      {"page request following a 301 itself, its Location holding a CR",
       [&] {
         HttpCall call;
         call.noRedirect = true;
         return ReasonOf(HttpRequest(server.url("/moved"), call));
       },
       AddressRefused("the address", moved, '\r', "0x0D"),
       {"/moved"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = server.requests().size();
    const std::string reason = c.run();
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    std::vector<std::string> asked = server.paths();
    asked.erase(asked.begin(), asked.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(FolderEntries(folder.host), std::vector<std::string>{});
  }
  for (const std::string& request : server.requests()) {
    EXPECT_EQ(request.find(kInjected), std::string::npos) << request;
  }
  // The refused cookie value was not stored; the page's cookies are cleared as after any failure.
  for (const std::string& pair : CookiesForUrl(server.url("/"))) {
    EXPECT_EQ(pair.find(kInjected), std::string::npos) << pair;
    EXPECT_FALSE(pair.starts_with("vid=")) << pair;
  }
}

// The cookie store takes no cookie whose name or value holds a control character: its own lines
// are split by tabs, and what it holds goes into the Cookie line of every later request.
TEST(RequestInjection, TheCookieStoreTakesNoControlCharacter) {
  RecordingServer server;
  const std::string url = server.url("/");
  struct Case {
    const char* what;
    std::string name, value;
  };
  const std::vector<Case> cases = {
      {"CR LF in the value", "vid", "V\r\nCookie: " + std::string(kInjected)},
      {"a tab in the value", "vid", "V\t" + std::string(kInjected)},
      {"CR LF in the name", "vid\r\nCookie: " + std::string(kInjected), "V"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(StoreCookie(url, c.name, c.value));
    for (const std::string& pair : CookiesForUrl(url)) EXPECT_EQ(pair.find(kInjected), std::string::npos) << pair;
  }
  ASSERT_TRUE(HttpRequest(server.url("/page")));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].find(kInjected), std::string::npos) << server.requests()[0];
}

// Every control character is refused in an address, not only CR and LF: a zero byte would end the
// address early in the transport, and a tab or DEL has no place in it.
TEST(RequestInjection, EveryControlCharacterInAnAddressIsRefused) {
  RecordingServer server;
  struct Case {
    char byte;
    const char* hex;
  };
  for (const Case& c : {Case{'\0', "0x00"}, Case{'\x01', "0x01"}, Case{'\t', "0x09"}, Case{'\n', "0x0A"},
                        Case{'\x1F', "0x1F"}, Case{'\x7F', "0x7F"}}) {
    SCOPED_TRACE(c.hex);
    const std::string url = server.url("/pa") + c.byte + "ge";
    const Result<std::string> page = HttpRequest(url);
    ASSERT_FALSE(page);
    EXPECT_EQ(page.reason(), AddressRefused("the address", url, c.byte, c.hex));
    const Result<std::string> bytes = HttpGetBytes(url);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.reason(), AddressRefused("the address", url, c.byte, c.hex));
  }
  EXPECT_EQ(server.requests(), std::vector<std::string>{});
  // The bytes an address may hold go through as they did: a space and GBK bytes, escaped.
  EXPECT_TRUE(HttpRequest(server.url("/a page \xC4\xE3")));
  EXPECT_EQ(server.paths(), std::vector<std::string>{"/a%20page%20%C4%E3"});
}

}  // namespace
}  // namespace talvane
