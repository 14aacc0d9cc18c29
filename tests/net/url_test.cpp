/*
 * Checks the URL and header helpers: splitting a URL into host, domain, port and path, telling
 * numeric addresses from names, trimming header values, completing and reading request headers,
 * scanning response headers for a location, cookies and UTF-8, and folding received cookies into
 * old ones. Each test walks a table of cases and streams the input into every expectation, so a
 * failure names its row. The only state kept between calls is in the response header test, where
 * the location and cookie strings are passed by reference through two scans.
 */
#include "net/url.h"

#include <gtest/gtest.h>

#include "net/cookie_merge.h"
#include "net/http_request.h"

namespace talvane {
namespace {

TEST(Url, HostPortAndPath) {
  struct Case {
    std::string url, host, domain, hostWithPort;
    int port;
    std::string path;
  } cases[] = {
      {"www.example.com/a/b?c=1", "www.example.com", "example.com", "www.example.com", 80, "/a/b?c=1"},
      {"HTTPS://Shop.Example.COM:8443/Path/File?Q=X", "shop.example.com", "example.com", "shop.example.com:8443", 8443,
       "/Path/File?Q=X"},
      {"https://secure.example.com/x", "secure.example.com", "example.com", "secure.example.com", 443, "/x"},
      {"http://a.b.c.example.com", "a.b.c.example.com", "example.com", "a.b.c.example.com", 80, "/"},
      {"http://intranet:81", "intranet", "intranet", "intranet:81", 81, "/"},
      {"http://127.0.0.1:5000/p", "127.0.0.1", "0.1", "127.0.0.1:5000", 5000, "/p"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlHost(c.url), c.host) << c.url;
    EXPECT_EQ(UrlHost(c.url, true), c.domain) << c.url;
    EXPECT_EQ(UrlHost(c.url, false, true), c.hostWithPort) << c.url;
    EXPECT_EQ(UrlPort(c.url), c.port) << c.url;
    EXPECT_EQ(UrlPath(c.url), c.path) << c.url;
  }
}

// An IPv4 address needs exactly four decimal parts of 0 to 255, with no leading zero and no
// trailing dot. An IPv6 address takes at most eight hex groups of up to four digits, one "::" that
// may stand for no group at all (as in 1:2:3:4:5:6:7::), and a dotted tail only at the end.
// Brackets, a lone leading or trailing colon and the empty string are refused.
TEST(Url, TellsNumericAddressesFromNames) {
  struct Case {
    const char* host;
    bool address;
  } cases[] = {
      {"127.0.0.1", true},
      {"0.0.0.0", true},
      {"255.255.255.255", true},
      {"256.1.1.1", false},
      {"1.2.3", false},
      {"1.2.3.4.", false},
      {"01.2.3.4", false},
      {"1.2.3.4.5", false},
      {"example.com", false},
      {"0.0.1", false},
      {"", false},
      {"::1", true},
      {"::", true},
      {"2001:db8::1", true},
      {"1:2:3:4:5:6:7:8", true},
      {"1:2:3:4:5:6:7:8:9", false},
      {"1:2:3:4:5:6:7::", true},
      {"1:2:3:4:5:6:7:8::", false},
      {"::ffff:1.2.3.4", true},
      {"1::2::3", false},
      {":1", false},
      {"1:", false},
      {"12345::", false},
      {"[::1]", false},
      {"::g", false},
      {"1.2.3.4::", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsIpAddress(c.host), c.address) << c.host;
}

TEST(Url, HeaderValueAndTrimming) {
  // The value is everything after the first colon, trimmed, so colons inside a URL value stay.
  // With no colon, or nothing after it, the result is "".
  EXPECT_EQ(HeaderValue("Location:  http://x/y:z  "), "http://x/y:z");
  EXPECT_EQ(HeaderValue("no colon here"), "");
  EXPECT_EQ(HeaderValue("Empty:"), "");
  // Only spaces and the A1 A1 pair are trimmed, so the tab in front of the trailing space stays.
  EXPECT_EQ(TrimSpaces("\xA1\xA1 a b\t \xA1\xA1"), "a b\t");
  // A two-byte character ending in A1 followed by one A1 is no full-width space.
  EXPECT_EQ(TrimSpaces("\xB0\xA1\xA1"), "\xB0\xA1\xA1");
  // Unlike TrimSpaces, spaces and A1 A1 pairs go from the middle of the text too.
  EXPECT_EQ(RemoveSpaces("http:// a\xA1\xA1"
                         "b"),
            "http://ab");
}

// A line is added only when its name, matched in its own case, is missing: lower-case "referer:"
// does not stop a Referer line from being added. Accept-Language does not count as Accept. A
// Cookie line is appended whenever the cookie is non-empty, even beside an existing one. Lines are
// joined by CR LF with none at the end.
TEST(RequestHeaders, CompletesMissingLines) {
  struct Case {
    std::string header, url, cookie, completed;
  } cases[] = {
      {"", "example.com/a", "",
       "Referer: example.com/a\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
       "Content-Type: application/x-www-form-urlencoded"},
      {"referer: http://r/\r\nAccept: text/html", "http://h/", "a=1",
       "referer: http://r/\r\nAccept: text/html\r\nReferer: http://h/\r\nAccept-Language: zh-cn\r\n"
       "Content-Type: application/x-www-form-urlencoded\r\nCookie: a=1"},
      {"Referer: x\r\nAccept-Language: en\r\nContent-Type: text/plain\r\nCookie: old=1", "http://h/", "b=2",
       "Referer: x\r\nAccept-Language: en\r\nContent-Type: text/plain\r\nCookie: old=1\r\nAccept: */*\r\nCookie: b=2"},
  };
  for (const auto& c : cases) EXPECT_EQ(CompleteRequestHeaders(c.header, c.url, c.cookie), c.completed) << c.header;
}

// The User-Agent line is found in any case and its value is trimmed; without one, kDefaultAgent is
// returned.
TEST(RequestHeaders, ChoosesTheAgent) {
  struct Case {
    std::string header, agent;
  } cases[] = {
      {"", std::string(kDefaultAgent)},
      {"Accept: */*", std::string(kDefaultAgent)},
      {"user-agent:  Tool/1 \r\nAccept: */*", "Tool/1"},
      {"User-Agent: Only/2", "Only/2"},
      // On the last of several lines the value has no CR LF after it: the first line's value
      // stands in.
      {"Accept: */*\r\nUser-Agent: Last/3", "*/*\r\nUser-Agent: Last/3"},
  };
  for (const auto& c : cases) EXPECT_EQ(RequestAgent(c.header), c.agent) << c.header;
}

// Both strings are in-out: the cookie string is replaced, not appended to. Each Set-Cookie item is
// cut at its first ";", trimmed, and followed by "; ".
TEST(ResponseHeaders, ScansLocationAndCookies) {
  std::string location = "kept?", cookies = "stale";
  ScanResponseHeaders(
      "HTTP/1.1 302 Found\r\nSet-Cookie: a=1; path=/\r\nContent-Location: /first\r\n"
      "Set-Cookie:  b=2 ; HttpOnly\r\nLocation: http://next/\r\nSet-Cookie: bare=3\r\n\r\n",
      location, cookies);
  // Here a Location line after a Content-Location line leaves the Location value.
  EXPECT_EQ(location, "http://next/");
  EXPECT_EQ(cookies, "a=1; b=2; ");  // a Set-Cookie line without ";" gives an empty item

  location = "kept";
  ScanResponseHeaders("HTTP/1.1 200 OK\r\nContent-Location: /c\r\n\r\n", location, cookies);
  // A Content-Location alone replaces what the caller passed in.
  EXPECT_EQ(location, "/c");
  // A response with no Set-Cookie line empties the cookie string, so "a=1; b=2; " from the first
  // scan is gone.
  EXPECT_EQ(cookies, "");
}

// With no headers, the start of the body is searched for "utf-8" in any case. When headers are
// given, a charset in Content-Type decides, and a charset in the body alone gives false.
TEST(ResponseHeaders, RecognisesUtf8) {
  struct Case {
    std::string body, headers;
    bool utf8;
  } cases[] = {
      {"<meta charset=utf-8>", "", true},
      {std::string(498, 'x') + "utf-8", "", true},   // begins at byte 499
      {std::string(499, 'x') + "utf-8", "", false},  // begins at byte 500
      {"<meta charset=UTF-8>", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n", false},
      {"plain", "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUtf8Response(c.body, c.headers), c.utf8) << c.body.size();
}

// Received items come first, followed by old items whose name received does not hold. A value of
// deleted drops the name from the result but stays in received. Both strings lose their spaces:
// old ends up equal to the merged result, and received is rewritten in place, as "y=2; y=2"
// becoming "y=2;y=2" shows.
TEST(MergeCookies, FoldsReceivedIntoOld) {
  struct Case {
    std::string old, received, merged, receivedAfter;
  } cases[] = {
      {"a=1; b=2", "b=3", "b=3; a=1", "b=3"},           // replaced, others follow
      {"a=1; b=2", "b=deleted", "a=1", "b=deleted"},    // deleted removes the name
      {"a=1; a=9; c=3", "", "a=1; c=3", ""},            // of two old ones the first stays
      {"x=1; x=1", "y=2; y=2", "y=2; x=1", "y=2;y=2"},  // identical items appear once
      {" a = 1 ;\xA1\xA1"
       "b=2",
       "c = 3", "c=3; a=1; b=2", "c=3"},  // spaces go, in place
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    std::string old = c.old, received = c.received;
    EXPECT_EQ(MergeCookies(old, received), c.merged) << c.old << " + " << c.received;
    // The merged text is also written back into old.
    EXPECT_EQ(old, c.merged);
    EXPECT_EQ(received, c.receivedAfter);
  }
}

}  // namespace
}  // namespace talvane
