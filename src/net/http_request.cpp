#include "net/http_request.h"

#include <vector>

#include "net/cookie_merge.h"
#include "net/url.h"
#include "platform/http_transport.h"
#include "platform/log.h"
#include "text/encoding.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

constexpr size_t kRawHeaderLimit = 5000;
// How many "301" answers in a row are followed; the answer at the limit is returned as it is.
constexpr int kMovedFollowUps = 10;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && FindText(text.substr(0, prefix.size()), prefix, 1, true) == 1;
}

// Why the call's texts from outside may not go into the request: the URL goes into the request line
// and the Referer line, the cookie text into the Cookie line, and the header text is sent as the
// lines its CR LF pairs separate.
std::string OutsideTextRefusal(std::string_view url, const HttpCall& call) {
  if (std::string why = AddressRefusal("the address", url); !why.empty()) return why;
  if (call.cookieText) {
    if (std::string why = HeaderValueRefusal("the cookie text", *call.cookieText); !why.empty()) return why;
  }
  // The CR LF between two lines is the text's own; it is blanked for the test, keeping positions.
  std::string lines = call.headerText;
  for (size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at + 2)) {
    lines.replace(at, 2, "  ");
  }
  return HeaderValueRefusal("the header text", lines);
}

Result<std::string> Request(std::string_view url, HttpCall& call, int depth) {
  if (url.empty()) return Failure{"no address given"};
  if (std::string why = OutsideTextRefusal(url, call); !why.empty()) {
    LogLine(JoinText("http: ", call.method == 1 ? "POST" : "GET", " ", GbkToUtf8(LoggedUrl(url)), ": ", why));
    return Failure{std::move(why)};
  }
  const bool secure = StartsWithNoCase(url, "https");

  HttpExchange exchange;
  exchange.verb = call.method == 1 ? "POST" : "GET";
  exchange.agent = RequestAgent(call.headerText);
  exchange.url =
      JoinText(secure ? "https://" : "http://", UrlHost(url), ":", std::to_string(UrlPort(url)), UrlPath(url));
  exchange.useCookieJar = !call.cookieText.has_value();
  exchange.followRedirects = !call.noRedirect;
  exchange.bodyLimit = kPageBodyLimit;
  if (call.proxy && !call.proxy->empty()) {
    exchange.proxy = HttpProxy::HttpOnly;
    exchange.proxyAddress = *call.proxy;
  } else {
    exchange.proxy = HttpProxy::Direct;
  }

  call.headerText = CompleteRequestHeaders(call.headerText, url, call.cookieText.value_or(""));
  for (std::string& line : SplitText(call.headerText, "\r\n")) {
    if (!line.empty()) exchange.headerLines.push_back(std::move(line));
  }
  if (call.method != 0) {
    if (call.postBytes.empty()) call.postBytes = call.postText;
    exchange.body = call.postBytes;
  }

  std::string body;
  const HttpOutcome outcome =
      CurrentHttpTransport().Perform(exchange, [&body](std::string_view chunk, const HttpBodyCount&) {
        body.append(chunk);
        return true;
      });

  call.status = outcome.status;
  // A header text too long for the buffer is not read; what the buffer then holds is blank.
  call.rawHeaders =
      outcome.rawHeaders.size() > kRawHeaderLimit ? std::string(kRawHeaderLimit, ' ') : outcome.rawHeaders;
  ScanResponseHeaders(call.rawHeaders, call.location, call.receivedCookies);
  if (call.cookieText) MergeCookies(*call.cookieText, call.receivedCookies);
  if (call.location.empty()) call.location = call.rawHeaders;

  if (depth < kMovedFollowUps && TextBetween(call.rawHeaders, "HTTP/1.1 ", " Moved") == "301") {
    // The Location of a "301" is taken as a scheme and host; the current path and query go on.
    const std::string next = call.location + UrlPath(url);
    call.location.clear();
    if (!call.cookieText) call.cookieText.emplace();
    if (!call.proxy) call.proxy.emplace();
    return Request(next, call, depth + 1);
  }

  if (!outcome.complete) {
    std::string reason = IncompleteReason(outcome, static_cast<std::int64_t>(body.size()));
    LogLine(JoinText("http: ", exchange.verb, " ", GbkToUtf8(LoggedUrl(exchange.url)), ": ", reason));
    return Failure{std::move(reason)};
  }
  if (const size_t zero = body.find('\0'); zero != std::string::npos) body.resize(zero);
  if (IsUtf8Response(body, call.rawHeaders)) body = Utf8ToGbk(body);
  return body;
}

}  // namespace

const std::string_view kDefaultAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; QZ7RM; .NET CLR 2.0.50727; .NET CLR 3.0.04506.648; "
    ".NET CLR 3.5.21022)";

Result<std::string> HttpRequest(std::string_view url, HttpCall& call) { return Request(url, call, 0); }

Result<std::string> HttpRequest(std::string_view url, int method) {
  HttpCall call;
  call.method = method;
  return HttpRequest(url, call);
}

std::string RequestAgent(std::string_view headerText) {
  if (FindText(headerText, "User-Agent:", 1, true) == -1) return std::string(kDefaultAgent);
  std::string agent = TrimSpaces(TextBetween(headerText, "User-Agent:", "\r\n"));
  // On the last line there is no CR LF to end the value; the value of the text's first line
  // stands in, which is the agent when that line is the only one.
  if (agent.empty()) agent = HeaderValue(headerText);
  return agent;
}

std::string CompleteRequestHeaders(std::string_view headerText, std::string_view url, std::string_view cookieText) {
  std::string text(headerText);
  if (FindText(text, "Referer:") == -1) {
    text = text.empty() ? JoinText("Referer: ", url) : JoinText(text, "\r\nReferer: ", url);
  }
  if (FindText(text, "Accept:") == -1) text += "\r\nAccept: */*";
  if (FindText(text, "Accept-Language:") == -1) text += "\r\nAccept-Language: zh-cn";
  if (FindText(text, "Content-Type:") == -1) text += "\r\nContent-Type: application/x-www-form-urlencoded";
  if (!cookieText.empty()) text += JoinText("\r\nCookie: ", cookieText);
  return text;
}

void ScanResponseHeaders(std::string_view rawHeaders, std::string& location, std::string& receivedCookies) {
  receivedCookies.clear();
  for (const std::string& line : SplitText(rawHeaders, "\r\n")) {
    if (FindText(line, "Location:") != -1) location = HeaderValue(line);
    if (FindText(line, "Set-Cookie") != -1) {
      receivedCookies += TrimSpaces(TextBetween(line, "Set-Cookie:", ";"));
      receivedCookies += "; ";
    }
  }
  if (receivedCookies.size() >= 2) receivedCookies.resize(receivedCookies.size() - 2);
}

bool IsUtf8Response(std::string_view body, std::string_view rawHeaders) {
  const size_t at = body.find("utf-8");
  if (at != std::string_view::npos && at < 499) return true;
  return FindText(rawHeaders, "utf-8", 1, true) != -1;
}

}  // namespace talvane
