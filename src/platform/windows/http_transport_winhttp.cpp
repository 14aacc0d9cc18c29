// The system HTTP transport on WinHTTP, and the cookie store every exchange shares.
//
// WinHTTP carries the bytes and speaks TLS with the system's certificate authorities and proxy;
// everything else is done here as on the other systems: redirects are followed here (WinHTTP's own
// are off), cookies live in this process's store (WinHTTP's own are off), an encoded body is decoded
// here (WinHTTP decompresses nothing unless asked), and every bound of the exchange is watched here.
// The handles work asynchronously: the calling thread waits for each step in short slices and,
// between them, looks at its stop token and its waits, so that a stop or a bound ends the exchange
// within a fraction of a second whatever the server does.
//
// Every step is a hand-off between this thread and the system's worker, which wakes both, and
// costs long on a busy machine: asking what is available before each read and reading just that
// would make two hand-offs per 8 KiB under Wine (whose buffer holds no more), up to a minute for a
// pack of 256 MiB. The body is read in rounds instead (see ReadBody), each ending with one read as
// large as the line fills in a moment.

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/environment.h"
#include "platform/http/content_decoder.h"
#include "platform/http/cookie_store.h"
#include "platform/http/http_shared.h"
#include "platform/http_transport.h"
#include "platform/testing/http_transport.h"

namespace talvane {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMostRedirects = 10;
constexpr DWORD kSlice = 50;  // milliseconds between two looks at the stop token and the waits
// A body is read in rounds: what the system holds already, then a read on, which doubles (from
// kLeastRead up to kMostRead) while rounds end within kReadTime and is fitted to the line's pace
// when one takes longer; on a line slower than kLeastRead in kReadTime there is none, so that its
// bytes are handed on (and its progress shown) as they come.
constexpr std::size_t kLeastRead = 4 << 10;
constexpr std::size_t kMostRead = 1 << 20;
constexpr auto kReadTime = std::chrono::milliseconds(100);

std::mutex gSettingsMutex;
HttpWaits gWaits = WaitsFromEnvironment();
std::map<std::string, std::string> gPins;
std::string gAuthorities = EnvironmentValue("SSL_CERT_FILE");

CookieStore& Jar() {
  static CookieStore* store = new CookieStore;  // lives until the process ends
  return *store;
}

std::wstring Wide(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string Narrow(const wchar_t* text, std::size_t size) {
  std::string narrow;
  if (size == 0) return narrow;
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
  narrow.resize(static_cast<std::size_t>(n));
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

// The words for one of WinHTTP's errors, with its number. Its common ones are named here: not every
// system carries WinHTTP's texts.
std::string ErrorText(DWORD code) {
  const char* known = nullptr;
  switch (code) {
    case ERROR_WINHTTP_CANNOT_CONNECT:
      known = "Couldn't connect to server";
      break;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      known = "Couldn't resolve host name";
      break;
    case ERROR_WINHTTP_CONNECTION_ERROR:
      known = "the connection was reset or closed";
      break;
    case ERROR_WINHTTP_TIMEOUT:
      known = "the operation timed out";
      break;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
      known = "the server's certificate is not trusted";
      break;
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      known = "the server's answer is not HTTP";
      break;
    default:
      break;
  }
  std::string words;
  if (known) {
    words = known;
  } else {
    wchar_t* text = nullptr;
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD n =
        FormatMessageW(flags, GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (n) words = Narrow(text, n);
    if (text) LocalFree(text);
    while (!words.empty() &&
           (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.')) {
      words.pop_back();
    }
  }
  const std::string number = "WinHTTP error " + std::to_string(code);
  return words.empty() ? number : words + " (" + number + ")";
}

// A WinHTTP handle, closed on every path out.
struct Handle {
  HINTERNET h = nullptr;
  Handle() = default;
  explicit Handle(HINTERNET handle) : h(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  void Close() {
    if (h) WinHttpCloseHandle(h);
    h = nullptr;
  }
};

// The sessions, one for each way of reaching the network, each opened once for the process.
HINTERNET Session(bool systemProxy) {
  static std::mutex mutex;
  static HINTERNET sessions[2] = {nullptr, nullptr};
  std::lock_guard lock(mutex);
  HINTERNET& session = sessions[systemProxy ? 1 : 0];
  if (!session) {
    const DWORD access = systemProxy ? WINHTTP_ACCESS_TYPE_DEFAULT_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY;
    session = WinHttpOpen(nullptr, access, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
  }
  return session;
}

// What the status callback reports of one request, read by the thread that waits for it. It lives
// as long as the request's handle, and with it the buffer a read fills: a read under way when the
// exchange ends goes on writing into it until the system's own wait for it ends.
struct Progress {
  HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::mutex mutex;
  bool done = false;  // the step under way has ended
  DWORD error = 0;    // how it ended, 0 when well
  DWORD bytes = 0;    // what it yielded (bytes available, bytes read)
  std::atomic<bool> connected{false};
  std::atomic<std::int64_t> activity{0};  // steady clock ticks of the last sign of life
  std::atomic<std::int64_t> received{0};  // bytes of the answer received so far, headers included
  std::string buffer;                     // what a body's reads fill
  ~Progress() { CloseHandle(wake); }
  void Touch() { activity.store(Clock::now().time_since_epoch().count()); }
  void Connected() {
    Touch();
    connected.store(true);
  }
  void Finish(DWORD errorCode, DWORD yielded) {
    {
      std::lock_guard lock(mutex);
      done = true;
      error = errorCode;
      bytes = yielded;
    }
    SetEvent(wake);
  }
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD infoLength) {
  auto* p = reinterpret_cast<Progress*>(context);
  if (!p) return;
  switch (status) {
    // A request on a connection kept from an earlier one reports no connecting: its first bytes
    // going out say that it is connected.
    case WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER:
    case WINHTTP_CALLBACK_STATUS_SENDING_REQUEST:
    case WINHTTP_CALLBACK_STATUS_REQUEST_SENT:
      p->Connected();
      break;
    // Each receive from the server, also those within a read that is not yet complete.
    case WINHTTP_CALLBACK_STATUS_RESPONSE_RECEIVED:
      if (info && infoLength >= sizeof(DWORD)) p->received.fetch_add(*static_cast<DWORD*>(info));
      p->Connected();
      break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      p->Connected();
      p->Finish(0, 0);
      break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      p->Connected();
      p->Finish(0, info ? *static_cast<DWORD*>(info) : 0);
      break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      p->Connected();
      p->Finish(0, infoLength);
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
      const auto* result = static_cast<WINHTTP_ASYNC_RESULT*>(info);
      p->Finish(result && result->dwError ? result->dwError : ERROR_WINHTTP_INTERNAL_ERROR, 0);
      break;
    }
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
      delete p;
      break;
    default:
      break;
  }
}

// The read on of a body's next round, after one that asked for `readOn` and brought `bytes` in
// `took`. A quick round says little of the line's pace (its bytes may have been held since the
// headers came), so it only lets the read on grow.
std::size_t NextReadOn(std::size_t readOn, DWORD bytes, Clock::duration took) {
  if (took <= kReadTime) return bytes >= kLeastRead ? std::clamp(readOn * 2, kLeastRead, kMostRead) : readOn;
  const double fits = static_cast<double>(bytes) * std::chrono::duration<double>(kReadTime).count() /
                      std::chrono::duration<double>(took).count();
  if (fits < static_cast<double>(kLeastRead)) return 0;
  return static_cast<std::size_t>(std::min(fits, static_cast<double>(kMostRead)));
}

// How a wait for one step ended.
enum class Step { Done, Failed, Stopped, Stalled, TimedOut, ConnectTimedOut };

// One exchange as it is carried: its bounds, its counts and its outcome.
struct Carrying {
  const HttpExchange* x = nullptr;
  HttpWaits waits;
  const Clock::time_point start = Clock::now();
  // Bytes moved either way that the floor rate counts, before the request under way: the request
  // bodies sent and the answers received. That request's own received bytes are its progress's.
  std::int64_t wire = 0;
  std::optional<Clock::time_point> windowStart;
  std::int64_t windowBytes = 0;
  std::int64_t headerBytes = 0;
};

// Waits for the step under way on a request, watching the exchange's bounds meanwhile.
Step Await(Progress& p, Carrying& c, DWORD& error, DWORD& bytes) {
  for (;;) {
    WaitForSingleObject(p.wake, kSlice);
    {
      std::lock_guard lock(p.mutex);
      if (p.done) {
        p.done = false;
        error = p.error;
        bytes = p.bytes;
        return error ? Step::Failed : Step::Done;
      }
    }
    if (c.x->stop.stop_requested()) return Step::Stopped;
    const auto now = Clock::now();
    if (c.x->pace == HttpPace::Page && now - c.start > c.waits.page) return Step::TimedOut;
    if (!p.connected.load()) {
      if (now - c.start > c.waits.connect) return Step::ConnectTimedOut;
      continue;
    }
    const Clock::time_point last{Clock::duration(p.activity.load())};
    if (c.x->pace == HttpPace::Transfer) {
      const std::int64_t wire = c.wire + p.received.load();
      if (!c.windowStart) {
        c.windowStart = now;
        c.windowBytes = wire;
      } else if (now - *c.windowStart >= c.waits.floorWait) {
        const std::int64_t floor = c.waits.floorRate * c.waits.floorWait.count() / 1000;
        if (wire - c.windowBytes < floor) return Step::TimedOut;
        c.windowStart = now;
        c.windowBytes = wire;
      }
    }
    if (now - last > c.waits.stall) return Step::Stalled;
  }
}

// The address a Location header names, made absolute against the address it came from.
std::string Resolved(std::string_view base, std::string_view location) {
  if (location.find("://") != std::string_view::npos) return std::string(location);
  const size_t scheme = base.find("://");
  const std::string_view schemePart = base.substr(0, scheme + 1);  // "http:"
  if (location.starts_with("//")) return std::string(schemePart) + std::string(location);
  const size_t hostEnd = base.find('/', scheme + 3);
  const std::string origin(base.substr(0, hostEnd));
  if (location.starts_with('/')) return origin + std::string(location);
  std::string_view path = hostEnd == std::string_view::npos ? std::string_view("/") : base.substr(hostEnd);
  path = path.substr(0, path.find_first_of("?#"));
  if (location.starts_with('?')) return origin + std::string(path) + std::string(location);
  return origin + std::string(path.substr(0, path.rfind('/') + 1)) + std::string(location);
}

// Whether the headers of an answer are of a redirect to follow, and where to.
std::string RedirectTarget(int status, std::string_view rawHeaders) {
  if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return {};
  std::string value = RawHeaderValue(rawHeaders, "Location");
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
  return value;
}

// The Location line of raw headers as it came, for the refusal of one holding a control character.
std::string LocationLine(std::string_view raw) {
  size_t at = 0;
  while (at < raw.size()) {
    const size_t end = raw.find("\r\n", at);
    const std::string_view line = raw.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (StartsWithNoCase(line, "Location:")) return std::string(line);
    if (end == std::string_view::npos) break;
    at = end + 2;
  }
  return {};
}

class WinHttpTransport final : public HttpTransport {
 public:
  bool SetCookie(std::string_view url, std::string_view name, std::string_view data) override {
    return Jar().Set(url, name, data);
  }
  std::vector<JarCookie> Cookies() override { return Jar().Cookies(); }

 private:
  HttpOutcome Carry(const HttpExchange& x, const HttpBodySink& sink) override {
    HttpOutcome outcome;
    if (x.stop.stop_requested()) return outcome;
    Carrying c;
    c.x = &x;
    std::map<std::string, std::string> pins;
    std::string authorities;
    {
      std::lock_guard lock(gSettingsMutex);
      c.waits = gWaits;
      pins = gPins;
      authorities = gAuthorities;
    }
    std::string url = x.url;
    std::string verb = x.verb;
    std::optional<std::string> body = x.body;
    const bool startedSecure = StartsWithNoCase(url, "https://");
    if (startedSecure && !authorities.empty()) {
      outcome.error = "the certificate authorities of " + authorities + " cannot be trusted on this system";
      return outcome;
    }
    for (int hop = 0;; ++hop) {
      const HopEnd end = Hop(c, url, verb, body, pins, sink, outcome);
      if (end.next.empty()) return outcome;
      if (hop + 1 > kMostRedirects) {
        outcome.error = "Maximum (" + std::to_string(kMostRedirects) + ") redirects followed";
        return outcome;
      }
      if (startedSecure && !StartsWithNoCase(end.next, "https://")) {
        outcome.error = "the redirect from HTTPS to " + end.next.substr(0, end.next.find("://")) + " is not followed";
        return outcome;
      }
      if (!StartsWithNoCase(end.next, "http://") && !StartsWithNoCase(end.next, "https://")) {
        outcome.error = "the redirect names an address of an unsupported scheme";
        return outcome;
      }
      // As browsers do: a 303 is fetched with GET, and so is a 301 or 302 answering a POST.
      if (outcome.status == 303 || ((outcome.status == 301 || outcome.status == 302) && verb == "POST")) {
        if (verb != "HEAD") verb = "GET";
        body.reset();
      }
      url = end.next;
      outcome = HttpOutcome{};
    }
  }

  struct HopEnd {
    std::string next;  // the address of a redirect to follow; empty when the exchange is over
  };

  // One request of the exchange. Fills the outcome; names the next address for a redirect.
  HopEnd Hop(Carrying& c, const std::string& url, const std::string& verb, const std::optional<std::string>& body,
             const std::map<std::string, std::string>& pins, const HttpBodySink& sink, HttpOutcome& outcome) {
    const HttpExchange& x = *c.x;
    const bool https = StartsWithNoCase(url, "https://");
    const std::wstring wideUrl = Wide(EscapedUrl(url));
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wideUrl.c_str(), static_cast<DWORD>(wideUrl.size()), 0, &parts)) {
      outcome.error = "the address is not a URL: " + ErrorText(GetLastError());
      return {};
    }
    std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
    target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.empty()) target = L"/";
    // The fragment stays with the client.
    if (const size_t hash = target.find(L'#'); hash != std::wstring::npos) target.resize(hash);

    std::wstring headers;
    const std::string hostName = HostOf(url);
    if (const auto pin = pins.find(hostName); pin != pins.end()) {
      const bool defaultPort = parts.nPort == (https ? 443 : 80);
      headers += L"Host: " + host + (defaultPort ? std::wstring() : L":" + std::to_wstring(parts.nPort)) + L"\r\n";
      host = Wide(pin->second);
    }

    const bool systemProxy = x.proxy == HttpProxy::System;
    Handle connection(WinHttpConnect(Session(systemProxy), host.c_str(), parts.nPort, 0));
    if (!connection.h) {
      outcome.error = ErrorText(GetLastError());
      return {};
    }
    const std::wstring wideVerb = Wide(verb);
    Handle request(WinHttpOpenRequest(connection.h, wideVerb.c_str(), target.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES, https ? WINHTTP_FLAG_SECURE : 0));
    if (!request.h) {
      outcome.error = ErrorText(GetLastError());
      return {};
    }
    // Once the callback is set, the progress it writes to belongs to the request's handle: the
    // callback frees it with the handle's last report, which may come well after the handle is
    // closed here (a read under way ends only when the system's own wait for it does).
    auto* progress = new Progress;
    Progress& p = *progress;
    bool callbackSet = false;
    const auto Finished = [&] {
      c.wire += p.received.load();
      HINTERNET h = request.h;
      request.h = nullptr;
      if (h) WinHttpCloseHandle(h);
      if (!callbackSet) delete progress;
    };
    struct CloseFirst {
      const decltype(Finished)& close;
      ~CloseFirst() { close(); }
    } closeFirst{Finished};

    DWORD option = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &option, sizeof option);
    option = WINHTTP_DISABLE_COOKIES;
    WinHttpSetOption(request.h, WINHTTP_OPTION_DISABLE_FEATURE, &option, sizeof option);
    option = static_cast<DWORD>(kHeaderLimit - c.headerBytes);
    WinHttpSetOption(request.h, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &option, sizeof option);
    // The waits are watched here. WinHTTP's own, a little longer, only end what it still waits for
    // on a connection this side has given up.
    const int connectMs = static_cast<int>(c.waits.connect.count());
    const int stallMs = static_cast<int>(c.waits.stall.count()) + 1000;
    WinHttpSetTimeouts(request.h, connectMs, connectMs, stallMs, stallMs);
    std::wstring proxyName;
    if (x.proxy == HttpProxy::HttpOnly && !https && !x.proxyAddress.empty()) {
      proxyName = Wide(x.proxyAddress);
      WINHTTP_PROXY_INFO proxy{};
      proxy.dwAccessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
      proxy.lpszProxy = proxyName.data();
      WinHttpSetOption(request.h, WINHTTP_OPTION_PROXY, &proxy, sizeof proxy);
    }
    if (WinHttpSetStatusCallback(request.h, &OnStatus, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0) ==
        WINHTTP_INVALID_STATUS_CALLBACK) {
      outcome.error = ErrorText(GetLastError());
      return {};
    }
    callbackSet = true;

    bool agentGiven = false;
    for (const std::string& line : x.headerLines) {
      if (StartsWithNoCase(line, "User-Agent:")) agentGiven = true;
      headers += Wide(line) + L"\r\n";
    }
    if (!agentGiven && !x.agent.empty()) headers += L"User-Agent: " + Wide(x.agent) + L"\r\n";
    if (x.decodeContent) headers += L"Accept-Encoding: gzip, deflate\r\n";
    if (x.useCookieJar) {
      if (const std::string cookies = Jar().HeaderFor(url); !cookies.empty()) {
        headers += L"Cookie: " + Wide(cookies) + L"\r\n";
      }
    }

    const DWORD bodySize = body ? static_cast<DWORD>(body->size()) : 0;
    p.Touch();
    if (!WinHttpSendRequest(request.h, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                            static_cast<DWORD>(headers.size()), body ? const_cast<char*>(body->data()) : nullptr,
                            bodySize, bodySize, reinterpret_cast<DWORD_PTR>(&p))) {
      outcome.error = ErrorText(GetLastError());
      return {};
    }
    DWORD bytes = 0;
    if (!Awaited(p, c, bytes, outcome)) return {};
    c.wire += bodySize;
    if (!WinHttpReceiveResponse(request.h, nullptr)) {
      outcome.error = ErrorText(GetLastError());
      return {};
    }
    if (!Awaited(p, c, bytes, outcome)) return {};

    // The headers as they came: WinHTTP gives them as wide text, one line per CR LF.
    DWORD size = 0;
    WinHttpQueryHeaders(request.h, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                        WINHTTP_NO_HEADER_INDEX);
    std::wstring raw(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, raw.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
      outcome.error = ErrorText(GetLastError());
      return {};
    }
    raw.resize(size / sizeof(wchar_t));
    // Header texts are bytes on the wire; WinHTTP widened each byte to one character.
    outcome.rawHeaders.clear();
    for (const wchar_t ch : raw) outcome.rawHeaders += static_cast<char>(ch & 0xFF);
    if (!outcome.rawHeaders.ends_with("\r\n\r\n")) outcome.rawHeaders += "\r\n";
    const std::int64_t headerRoom = kHeaderLimit - c.headerBytes;
    c.headerBytes += static_cast<std::int64_t>(outcome.rawHeaders.size());
    // A WinHTTP that keeps no more of a header line than fits its line buffer, and refuses no
    // answer for its headers' length (Wine's), hands on fewer header bytes than came; the bytes it
    // reports received count them all, with what of the body came in the same receives. When those
    // could pass the bound, the body bytes already held are asked for, and the rest were headers.
    if (c.headerBytes <= kHeaderLimit && p.received.load() > headerRoom) {
      if (!WinHttpQueryDataAvailable(request.h, nullptr)) {
        outcome.error = ErrorText(GetLastError());
        return {};
      }
      if (!Awaited(p, c, bytes, outcome)) return {};
      c.headerBytes = std::max(c.headerBytes, kHeaderLimit - headerRoom + p.received.load() - bytes);
    }
    outcome.status = StatusOfLine(outcome.rawHeaders.substr(0, outcome.rawHeaders.find("\r\n")));
    outcome.answered = outcome.status != 0;
    const std::string length = RawHeaderValue(outcome.rawHeaders, "Content-Length");
    if (!length.empty()) {
      char* endOfNumber = nullptr;
      const long long value = std::strtoll(length.c_str(), &endOfNumber, 10);
      if (value >= 0) outcome.contentLength = value;
    }
    if (c.headerBytes > kHeaderLimit) {
      outcome.refused = true;
      outcome.error = HeaderBoundRefusal();
      return {};
    }
    if (x.useCookieJar) {
      for (const std::string& value : HeaderValues(outcome.rawHeaders, "Set-Cookie")) Jar().TakeFromAnswer(url, value);
    }
    if (x.followRedirects) {
      if (const std::string next = RedirectTarget(outcome.status, outcome.rawHeaders); !next.empty()) {
        if (const std::string why = RedirectRefusal(LocationLine(outcome.rawHeaders)); !why.empty()) {
          outcome.refused = true;
          outcome.error = why;
          return {};
        }
        return {Resolved(url, next)};
      }
    }
    ReadBody(request.h, p, c, sink, outcome, verb);
    return {};
  }

  static std::vector<std::string> HeaderValues(std::string_view raw, std::string_view name) {
    std::vector<std::string> values;
    while (!raw.empty()) {
      const size_t end = raw.find("\r\n");
      const std::string_view line = raw.substr(0, end);
      raw = end == std::string_view::npos ? std::string_view() : raw.substr(end + 2);
      if (line.size() > name.size() && line[name.size()] == ':' && StartsWithNoCase(line, name)) {
        std::string_view value = line.substr(name.size() + 1);
        while (value.starts_with(' ')) value.remove_prefix(1);
        values.emplace_back(value);
      }
    }
    return values;
  }

  // Waits for the step under way and tells how it ended: true when it is done, with `bytes` what
  // it yielded; false with the outcome's failure otherwise.
  static bool Awaited(Progress& p, Carrying& c, DWORD& bytes, HttpOutcome& outcome) {
    DWORD error = 0;
    // The step is awaited before its error is looked at: the error is known only once it ended.
    const Step step = Await(p, c, error, bytes);
    return Ended(step, c, error, outcome);
  }
  // Turns the end of a wait into the outcome; true when the step ended well.
  static bool Ended(Step step, const Carrying& c, DWORD error, HttpOutcome& outcome) {
    switch (step) {
      case Step::Done:
        return true;
      case Step::Failed:
        if (error == ERROR_WINHTTP_HEADER_SIZE_OVERFLOW) {
          outcome.refused = true;
          outcome.error = HeaderBoundRefusal();
        } else if (error == ERROR_WINHTTP_TIMEOUT && !outcome.answered) {
          outcome.error = "Connection timed out after " + std::to_string(c.waits.connect.count()) + " milliseconds";
        } else {
          outcome.error = ErrorText(error);
        }
        return false;
      case Step::Stopped:
        return false;
      case Step::Stalled:
        outcome.stalled = true;
        outcome.error = StallError(c.waits);
        return false;
      case Step::TimedOut:
        outcome.timedOut = true;
        outcome.error = TimeoutError(c.waits, c.x->pace);
        return false;
      case Step::ConnectTimedOut:
        outcome.error = "Connection timed out after " + std::to_string(c.waits.connect.count()) + " milliseconds";
        return false;
    }
    return false;
  }

  static void ReadBody(HINTERNET request, Progress& p, Carrying& c, const HttpBodySink& sink, HttpOutcome& outcome,
                       const std::string& verb) {
    const HttpExchange& x = *c.x;
    BodyBounds bounds(x.bodyLimit);
    std::unique_ptr<ContentDecoder> decoder;
    if (x.decodeContent) decoder = ContentDecoder::For(RawHeaderValue(outcome.rawHeaders, "Content-Encoding"));
    const std::size_t piece = x.readSize > 0 ? x.readSize : 16384;
    std::int64_t received = 0;
    bool sinkRefused = false;
    const auto hand = [&](std::string_view bytes, std::int64_t used) {
      for (size_t at = 0; at < bytes.size(); at += piece) {
        const std::string_view part = bytes.substr(at, piece);
        if (!bounds.Admits(part.size(), used)) return false;
        if (!sink(part, HttpBodyCount{outcome.contentLength, used})) {
          sinkRefused = true;
          return false;
        }
      }
      return true;
    };
    // Each round first asks what the system holds (answered at once when it holds something) and
    // reads exactly that: Wine carries out a read that finds fewer bytes held than it asks for on
    // the calling thread, waiting there for the rest, where no stop or bound is looked at. The
    // read on, which finds none held, goes to the system's worker; it ends only once its buffer is
    // full or the body has ended, so the waits count the bytes of each receive as they come (see
    // OnStatus), not those of the reads.
    std::size_t readOn = 0;  // none until the line has shown its pace
    DWORD bytes = 0;
    for (;;) {
      const auto roundStart = Clock::now();
      if (!WinHttpQueryDataAvailable(request, nullptr)) {
        outcome.error = ErrorText(GetLastError());
        return;
      }
      if (!Awaited(p, c, bytes, outcome)) break;
      if (bytes == 0) break;  // the body's end
      const DWORD held = bytes;
      if (p.buffer.size() < held + readOn) p.buffer.resize(held + readOn);
      if (!WinHttpReadData(request, p.buffer.data(), held, nullptr)) {
        outcome.error = ErrorText(GetLastError());
        return;
      }
      if (!Awaited(p, c, bytes, outcome)) break;
      DWORD size = bytes;
      if (readOn > 0 && size == held) {
        if (!WinHttpReadData(request, p.buffer.data() + size, static_cast<DWORD>(readOn), nullptr)) {
          outcome.error = ErrorText(GetLastError());
          return;
        }
        if (!Awaited(p, c, bytes, outcome)) break;
        size += bytes;
      }
      if (size == 0) break;
      readOn = NextReadOn(readOn, size, Clock::now() - roundStart);
      const std::string_view chunk(p.buffer.data(), size);
      bool taken;
      if (decoder) {
        taken = decoder->Feed(chunk, [&](std::string_view decoded, std::int64_t used) {
          received = used;
          return hand(decoded, used);
        });
        received = std::max<std::int64_t>(received, 0);
      } else {
        received += size;
        taken = hand(chunk, received);
      }
      if (!taken) {
        if (!bounds.refusal().empty()) {
          outcome.refused = true;
          outcome.error = bounds.refusal();
        } else if (!sinkRefused) {
          outcome.error = "the encoded body cannot be decoded";
        }
        return;
      }
    }
    if (!outcome.error.empty() || x.stop.stop_requested()) return;
    if (decoder && !decoder->finished()) {
      outcome.error = "the encoded body ends before its stream does";
      return;
    }
    // A body that ends before the length its answer gave is cut short.
    const bool bodiless = verb == "HEAD" || outcome.status == 204 || outcome.status == 304 || outcome.status / 100 == 1;
    if (!decoder && !bodiless && outcome.contentLength >= 0 && received < outcome.contentLength) {
      outcome.error =
          "the connection closed " + std::to_string(outcome.contentLength - received) + " bytes before the body's end";
      return;
    }
    outcome.complete = true;
  }
};

std::atomic<HttpTransport*> gReplacement{nullptr};

}  // namespace

HttpTransport& CurrentHttpTransport() {
  static WinHttpTransport system;
  HttpTransport* replacement = gReplacement.load();
  return replacement ? *replacement : system;
}

void UseHttpTransport(HttpTransport* transport) { gReplacement.store(transport); }

HttpWaits CurrentHttpWaits() {
  std::lock_guard lock(gSettingsMutex);
  return gWaits;
}

void SetHttpWaits(const HttpWaits& waits) {
  std::lock_guard lock(gSettingsMutex);
  gWaits = waits;
}

void PinHostAddress(std::string_view host, std::string_view address) {
  std::lock_guard lock(gSettingsMutex);
  gPins[std::string(host)] = std::string(address);
}

// FIXME: WinHTTP trusts the system's authorities only; a bundle of one's own is kept for the
// exchanges to refuse HTTPS with, until its chain is checked here against the bundle.
std::string CurrentCertificateAuthorities() {
  std::lock_guard lock(gSettingsMutex);
  return gAuthorities;
}

void SetCertificateAuthorities(std::string_view bundle) {
  std::lock_guard lock(gSettingsMutex);
  gAuthorities = std::string(bundle);
}

void ClearHostPins() {
  std::lock_guard lock(gSettingsMutex);
  gPins.clear();
}

}  // namespace talvane
