#pragma once
// The program's own HTTP/1.1 request routine: one request (and one follow-up per "301" answer),
// default request headers, redirect and cookie handling, and UTF-8 pages turned into GBK text.
//
// Each call opens and closes its own exchange and keeps no state. Unless the caller supplies a
// cookie text, the request sends the cookies of the process-wide store and stores what the
// response sets (see cookie_jar.h).

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace talvane {

// The optional and in/out arguments of one request. Only `cookieText` and `proxy` tell "not
// supplied" from "supplied and empty".
struct HttpCall {
  // 0 = GET; 1 = POST; any other value sends the post bytes like POST but under the verb "GET".
  int method = 0;
  std::string postText;
  // Supplied: sent as the Cookie header (when not empty), the store is left out of this request
  // both ways, and on return it holds the merge of itself with the received cookies.
  std::optional<std::string> cookieText;
  std::string receivedCookies;  // out: "name=value; name=value" of the Set-Cookie lines
  std::string headerText;       // in/out: extra lines (CR LF between); on return all that was sent
  // in/out: the value of the last response line holding "Location:"; when there is none and it
  // came in empty, the whole raw response headers.
  std::string location;
  bool noRedirect = false;
  std::string postBytes;             // in/out: the body of a non-GET request; the post text when empty
  std::optional<std::string> proxy;  // host:port, for plain-HTTP addresses
  std::string rawHeaders;            // out: the final response's headers, at most 5000 characters
  int status = 0;                    // out: the final response's status code; 0 when none came
};

// The response body as text (up to its first zero byte), converted from UTF-8 when the response
// is recognised as UTF-8, whatever the status of the answer. Fails (and logs why) when no answer
// came, or when the body broke off or stalled: a page cut short is not handed on as the page. The
// out arguments are filled in either way, except when the request is refused before it is made:
// a URL that holds a control character (0x00 to 0x1F, 0x7F), or a cookie text or header text that
// holds a CR, LF or zero byte other than the CR LF between two header lines (see AddressRefusal
// and HeaderValueRefusal); nothing is then sent and the arguments stay as they were.
Result<std::string> HttpRequest(std::string_view url, HttpCall& call);
Result<std::string> HttpRequest(std::string_view url, int method = 0);

// The pieces of a request, each as the request uses it.

// The default User-Agent.
extern const std::string_view kDefaultAgent;

// The agent for a header text: the value of its "User-Agent:" line (the line stays in the text
// and is sent too), else the default agent.
std::string RequestAgent(std::string_view headerText);

// The header text completed with Referer, Accept, Accept-Language and Content-Type lines where
// missing (case-sensitive tests), and a Cookie line when `cookieText` is not empty; no final CR LF.
std::string CompleteRequestHeaders(std::string_view headerText, std::string_view url, std::string_view cookieText);

// Reads a raw header text line by line: `location` becomes the value of the last line holding
// "Location:", and `receivedCookies` the name=value pairs of the Set-Cookie lines.
void ScanResponseHeaders(std::string_view rawHeaders, std::string& location, std::string& receivedCookies);

// Whether a response counts as UTF-8: "utf-8" (exact bytes) begins at byte position 1 to 499 of
// the body, or the headers hold "utf-8" in any case.
bool IsUtf8Response(std::string_view body, std::string_view rawHeaders);

}  // namespace talvane
