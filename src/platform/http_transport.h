#pragma once
// The program's HTTP transport: one exchange with a server, and the process-wide cookie store that
// every exchange consults unless told not to. The net core speaks only to this interface; the
// system back-end is libcurl (linux/http_transport_curl.cpp); tests may put a fake in its place
// (testing/http_transport.h). HTTPS servers must show a certificate the system's authorities vouch
// for, or those of the PEM bundle the environment variable SSL_CERT_FILE names.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace talvane {

enum class HttpProxy {
  System,    // the system's proxy settings (http_proxy, https_proxy, no_proxy in the environment)
  Direct,    // no proxy at all
  HttpOnly,  // `proxyAddress` for plain-HTTP addresses; HTTPS addresses go direct
};

// How an exchange's time is bounded.
enum class HttpPace {
  // A page: the whole exchange, connection included, ends within the page wait, however its bytes
  // trickle in.
  Page,
  // A large transfer (a pack): it may take as long as it needs, but ends once it moves fewer
  // than the floor rate's bytes a second over a whole floor wait.
  Transfer,
};

// The bounds of the system transport. A player on a slow line may change them with the
// environment variable TALVANE_HTTP_WAITS, a list of name=value separated by commas: connect,
// stall, page and floor-wait in seconds (fractions allowed), floor-rate in bytes a second; for
// example "page=300,floor-rate=256". Other entries are ignored.
struct HttpWaits {
  std::chrono::milliseconds connect{60000};    // for the connection to open
  std::chrono::milliseconds stall{60000};      // for the next byte once it is open
  std::chrono::milliseconds page{90000};       // for a whole page (HttpPace::Page)
  std::chrono::milliseconds floorWait{60000};  // for a transfer below the floor rate
  std::int64_t floorRate = 1024;               // bytes a second (HttpPace::Transfer)
};

// A decoded body may grow to at most this many times the bytes that came over the line, plus
// kDecodedAllowance: compressed data ten times its size is common, a thousand times is a trap
// (a small answer that would fill the disk or the memory).
constexpr std::int64_t kMostExpansion = 100;
constexpr std::int64_t kDecodedAllowance = 1 << 20;

// The body limit of every page request: real pages and pictures are well under a megabyte.
constexpr std::int64_t kPageBodyLimit = 32 << 20;

// The most header bytes the answers of one exchange (redirects and interim answers included) may
// send: real answers send a few hundred. It lies below curl's own limits (100 KiB a line, 300 KiB
// an answer), so that an answer past those is named by this bound too.
constexpr std::int64_t kHeaderLimit = 64 << 10;

struct HttpExchange {
  std::string url;  // absolute, with its scheme
  std::string verb = "GET";
  std::string agent;                     // a User-Agent header line, when sent, takes its place
  std::vector<std::string> headerLines;  // "Name: value", sent as given
  std::optional<std::string> body;       // sent (with its length) when present
  HttpProxy proxy = HttpProxy::System;
  std::string proxyAddress;      // host:port, for HttpProxy::HttpOnly
  bool useCookieJar = true;      // send the jar's cookies and store the ones set
  bool followRedirects = true;   // never from HTTPS to plain HTTP
  bool decodeContent = false;    // offer gzip and deflate and hand on the decoded body
  std::size_t readSize = 16384;  // the most bytes handed to the sink at once
  HttpPace pace = HttpPace::Page;
  // The most body bytes (decoded) the sink is given; a longer body ends the exchange as refused.
  // 0 sets no bound.
  std::int64_t bodyLimit = 0;
  // A stop requested here ends the exchange as incomplete within about a second, also while it
  // waits for a connection or for a server that sends nothing.
  std::stop_token stop;
};

struct HttpOutcome {
  bool answered = false;  // a response (status line and headers) arrived
  bool complete = false;  // the whole body arrived and the sink took all of it
  int status = 0;
  // The headers of the final response as received: status line first, every line ended by CR LF,
  // closed by the empty line.
  std::string rawHeaders;
  std::int64_t contentLength = -1;  // −1 when the response gives none
  bool stalled = false;             // ended because no byte moved for the stall wait
  bool timedOut = false;            // ended by the page wait or the floor rate
  // Ended because the body passed the body limit or decoded too large, the headers passed
  // kHeaderLimit, or a redirect to be followed named an address with a control character.
  bool refused = false;
  // Refused before any byte went out: the exchange held a text no request may carry (see
  // ExchangeRefusal); `error` says which.
  bool unsent = false;
  // Why an exchange that is not complete ended, in the transport's own words ("Couldn't connect
  // to server: Connection refused"); empty for a complete one, and when the sink refused a chunk.
  std::string error;
};

// What has come of the body so far, as it travelled: with a content encoding these are the bytes
// before decoding, so they are measured against the Content-Length and not against the chunks.
struct HttpBodyCount {
  std::int64_t contentLength = -1;  // the response's Content-Length, −1 when it gives none
  std::int64_t received = 0;        // body bytes received, up to and including the current chunk
};

// Receives the body as it arrives (decoded when the exchange asks for that). Returning false ends
// the exchange as incomplete.
using HttpBodySink = std::function<bool(std::string_view chunk, const HttpBodyCount& count)>;

// One cookie of the store.
struct JarCookie {
  std::string domain;          // a host, without a leading "."
  bool forSubdomains = false;  // valid for the domain and every host below it
  std::string path;
  bool secure = false;
  std::int64_t expires = 0;  // seconds since 1970 (UTC); 0 lives until the process ends
  std::string name;
  std::string value;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;

  // Every exchange of the program goes through here, whoever built it and whichever transport
  // carries it: an exchange ExchangeRefusal refuses ends unsent, before any byte goes to the
  // network; any other is carried.
  HttpOutcome Perform(const HttpExchange& exchange, const HttpBodySink& sink);

  // Sets one cookie for "http://host" from a cookie data text: the value, then attributes each
  // introduced by "; ": "expires=" with an HTTP date, "path=", "domain=". Without a domain the
  // cookie belongs to the URL's host alone; an expiry in the past removes the cookie of that name,
  // domain and path. False when the store refused it.
  virtual bool SetCookie(std::string_view url, std::string_view name, std::string_view data) = 0;

  // The unexpired cookies the store holds.
  virtual std::vector<JarCookie> Cookies() = 0;

 private:
  // One exchange with the server, already checked.
  virtual HttpOutcome Carry(const HttpExchange& exchange, const HttpBodySink& sink) = 0;
};

// Why a text from outside may not go into a request, or the empty text when it may. Each names the
// first offending byte and its position (counted from 1) in the text, which `what` names.
//
// An address (a URL, the proxy's host:port) may hold no control character, 0x00 to 0x1F or 0x7F:
// "the address holds a control character (byte 0x0D at position 23); it is not requested".
std::string AddressRefusal(std::string_view what, std::string_view address);
// A header value may hold no CR, LF or zero byte, which would end its line early and let the rest
// of it stand as a header line of its own: "the cookie text holds a control character (byte 0x0A
// at position 4); nothing is requested".
std::string HeaderValueRefusal(std::string_view what, std::string_view value);

// The first refusal of an exchange's texts: its address, verb, agent, header lines and proxy
// address. A header line is named by its header name: the header line "Referer".
std::string ExchangeRefusal(const HttpExchange& exchange);

// The transport the program uses: the system one unless a test put another in its place.
HttpTransport& CurrentHttpTransport();

// Why an exchange that is not complete failed, for the log and the terminal: the refusal of an
// unsent one as it is, else "no answer: …", "stalled after 2048 bytes: …", "timed out after 2048
// bytes: …", "refused after 2048 bytes: …" or "broken off after 2048 bytes: …", where `received`
// counts the body bytes that arrived.
std::string IncompleteReason(const HttpOutcome& outcome, std::int64_t received);
}  // namespace talvane
