// The system HTTP transport on libcurl, and the cookie store every exchange shares.
//
// The store is one curl share of cookies for the whole process, guarded by a lock callback; an
// exchange that uses it attaches the share and switches on curl's cookie engine, one that does not
// leaves both off, so it neither sends stored cookies nor stores the ones it receives.

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

#include "platform/environment.h"
#include "platform/http/content_decoder.h"
#include "platform/http/http_shared.h"
#include "platform/http_transport.h"
#include "platform/testing/http_transport.h"

namespace talvane {
namespace {

using Clock = std::chrono::steady_clock;

void InitCurlOnce() {
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

// The process-wide cookie share. Its lock callback keeps one mutex per kind of shared data, so a
// request reading the cookies on one thread and a store on another never meet inside curl.
class CookieShare {
 public:
  CookieShare() {
    InitCurlOnce();
    share_ = curl_share_init();
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CookieShare::Lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CookieShare::Unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  }
  CookieShare(const CookieShare&) = delete;
  CookieShare& operator=(const CookieShare&) = delete;

  CURLSH* handle() const { return share_; }

 private:
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<CookieShare*>(self)->MutexFor(data).lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<CookieShare*>(self)->MutexFor(data).unlock();
  }
  std::mutex& MutexFor(curl_lock_data data) {
    const auto index = static_cast<size_t>(data);
    return mutexes_[index < kKinds ? index : 0];
  }

  static constexpr size_t kKinds = CURL_LOCK_DATA_LAST;
  std::mutex mutexes_[kKinds];
  CURLSH* share_ = nullptr;
};

CookieShare& Jar() {
  static CookieShare* share = new CookieShare;  // lives until the process ends
  return *share;
}

// The bundle of certificate authorities SSL_CERT_FILE names, as other OpenSSL programs read it;
// empty for the system's own bundle. Certificates are verified either way.
std::string AuthoritiesFromEnvironment() { return EnvironmentValue("SSL_CERT_FILE"); }

std::mutex gSettingsMutex;
HttpWaits gWaits = WaitsFromEnvironment();
std::string gAuthorities = AuthoritiesFromEnvironment();
std::map<std::string, std::string> gPins;

struct EasyHandle {
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  curl_slist* connectTo = nullptr;
  ~EasyHandle() {
    curl_slist_free_all(headers);
    curl_slist_free_all(connectTo);
    if (curl) curl_easy_cleanup(curl);
  }
};

struct Transfer {
  const HttpBodySink* sink = nullptr;
  CURL* curl = nullptr;
  HttpOutcome outcome;
  bool sinkRefused = false;
  bool stalled = false;
  bool timedOut = false;
  std::string refusal;  // why the body was refused, when it was
  HttpWaits waits;
  HttpPace pace = HttpPace::Page;
  BodyBounds bounds{0};
  const Clock::time_point start = Clock::now();
  Clock::time_point lastActivity = start;
  curl_off_t lastBytes = -1;
  std::int64_t headerBytes = 0;  // header bytes of every response of the exchange
  bool followRedirects = false;
  int answerStatus = 0;    // of the response whose headers are arriving, or arrived last
  bool headerOpen = true;  // a response's headers have begun (or are awaited) and not yet ended
  // The floor rate's current window: when it began and what had moved by then.
  std::optional<Clock::time_point> windowStart;
  std::int64_t windowBytes = 0;
  bool decode = false;  // the exchange wants the body decoded
  bool bodyStarted = false;
  std::unique_ptr<ContentDecoder> decoder;  // for a body that came encoded
  std::int64_t received = 0;                // body bytes as they came over the line
  std::stop_token stop;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  t->lastActivity = Clock::now();
  t->headerBytes += static_cast<std::int64_t>(n);
  if (t->headerBytes > kHeaderLimit) {
    t->refusal = HeaderBoundRefusal();
    return 0;
  }
  std::string_view line(data, n);
  // Every response of the exchange (redirects, interim answers) begins with its status line; the
  // headers kept are those of the last one.
  if (line.starts_with("HTTP/")) {
    t->outcome.rawHeaders.clear();
    t->answerStatus = StatusOfLine(line);
    t->headerOpen = true;
  } else if (line == "\r\n" || line == "\n") {
    t->headerOpen = false;
  } else if (t->followRedirects && t->answerStatus / 100 == 3) {
    t->refusal = RedirectRefusal(line);
    if (!t->refusal.empty()) return 0;
  }
  t->outcome.rawHeaders.append(line);
  return n;
}

// Whether curl ended the exchange at a limit of its own on the headers: a line longer than it
// keeps reports as out of memory (curl 8.6 and later: as too large).
bool CurlHeaderLimit(CURLcode code) {
#if LIBCURL_VERSION_NUM >= 0x080600
  if (code == CURLE_TOO_LARGE) return true;
#endif
  return code == CURLE_OUT_OF_MEMORY;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  t->lastActivity = Clock::now();
  curl_off_t length = -1;
  curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (!t->bodyStarted) {
    // Only the final response's body reaches this point, and its headers are complete by now.
    t->bodyStarted = true;
    if (t->decode) t->decoder = ContentDecoder::For(RawHeaderValue(t->outcome.rawHeaders, "Content-Encoding"));
  }
  const std::string_view chunk(data, n);
  bool taken;
  if (t->decoder) {
    taken = t->decoder->Feed(chunk, [t, length](std::string_view decoded, std::int64_t used) {
      if (!t->bounds.Admits(decoded.size(), used)) {
        t->refusal = t->bounds.refusal();
        return false;
      }
      return (*t->sink)(decoded, HttpBodyCount{length, used});
    });
  } else {
    t->received += static_cast<std::int64_t>(n);
    taken = t->bounds.Admits(n, t->received) && (*t->sink)(chunk, HttpBodyCount{length, t->received});
    if (!t->bounds.refusal().empty()) t->refusal = t->bounds.refusal();
  }
  if (!taken) {
    if (t->refusal.empty()) t->sinkRefused = true;
    return 0;
  }
  return n;
}

// Ends an exchange that has been asked to stop, a page that has taken longer than the page wait,
// a transfer below the floor rate for a whole floor wait, and an exchange on which no byte has
// moved for the stall wait. The stall wait and the floor rate start once the connection is open;
// until then the connect wait governs. Header bytes count as they complete a line: curl hands on
// no part of one. curl calls this about once a second even while nothing arrives, which bounds how
// long a stop takes.
int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* t = static_cast<Transfer*>(user);
  if (t->stop.stop_requested()) return 1;
  const auto now = Clock::now();
  if (t->pace == HttpPace::Page && now - t->start > t->waits.page) {
    t->timedOut = true;
    return 1;
  }
  curl_off_t connected = 0;
  curl_easy_getinfo(t->curl, CURLINFO_CONNECT_TIME_T, &connected);
  const curl_off_t moved = dlnow + ulnow;
  if (connected == 0 || moved != t->lastBytes) {
    t->lastBytes = moved;
    if (connected == 0 || moved > 0) t->lastActivity = now;
    if (connected == 0) return 0;
  }
  if (t->pace == HttpPace::Transfer) {
    const std::int64_t wire = static_cast<std::int64_t>(moved) + t->headerBytes;
    if (!t->windowStart) {
      t->windowStart = now;
      t->windowBytes = wire;
    } else if (now - *t->windowStart >= t->waits.floorWait) {
      const std::int64_t floor = t->waits.floorRate * t->waits.floorWait.count() / 1000;
      if (wire - t->windowBytes < floor) {
        t->timedOut = true;
        return 1;
      }
      t->windowStart = now;
      t->windowBytes = wire;
    }
  }
  if (now - t->lastActivity <= t->waits.stall) return 0;
  t->stalled = true;
  return 1;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

class CurlTransport final : public HttpTransport {
 private:
  HttpOutcome Carry(const HttpExchange& x, const HttpBodySink& sink) override {
    InitCurlOnce();
    EasyHandle easy;
    Transfer t;
    t.sink = &sink;
    t.curl = easy.curl;
    t.stop = x.stop;
    if (!easy.curl || x.stop.stop_requested()) return t.outcome;
    HttpWaits waits;
    std::string authorities;
    {
      std::lock_guard lock(gSettingsMutex);
      waits = gWaits;
      authorities = gAuthorities;
      for (const auto& [host, address] : gPins) {
        easy.connectTo = curl_slist_append(easy.connectTo, (host + "::" + address + ":").c_str());
      }
    }
    t.waits = waits;
    t.pace = x.pace;
    t.bounds = BodyBounds(x.bodyLimit);
    t.followRedirects = x.followRedirects;
    CURL* c = easy.curl;
    const bool https = StartsWithNoCase(x.url, "https://");

    const std::string url = EscapedUrl(x.url);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (!x.agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, x.agent.c_str());
    if (easy.connectTo) curl_easy_setopt(c, CURLOPT_CONNECT_TO, easy.connectTo);
    if (!authorities.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, authorities.c_str());  // curl copies the text

    for (const std::string& line : x.headerLines) easy.headers = curl_slist_append(easy.headers, line.c_str());
    // A large body is sent at once, as the request's own length says, without a 100-continue round.
    easy.headers = curl_slist_append(easy.headers, "Expect:");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, easy.headers);

    if (x.body) {
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(x.body->size()));
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, x.body->data());
    }
    if (x.verb != (x.body ? "POST" : "GET")) curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, x.verb.c_str());

    switch (x.proxy) {
      case HttpProxy::System:
        break;  // curl reads http_proxy, https_proxy and no_proxy itself
      case HttpProxy::Direct:
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        break;
      case HttpProxy::HttpOnly: {
        const std::string proxy = https ? std::string() : "http://" + x.proxyAddress;
        curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());  // curl copies the text
        break;
      }
    }

    if (x.useCookieJar) {
      curl_easy_setopt(c, CURLOPT_SHARE, Jar().handle());
      curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
    }

    if (x.followRedirects) {
      curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
      curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    }
    // The encodings are offered, and an encoded body is decoded here rather than by curl, so that
    // the sink learns how much of the encoded body each decoded piece stands for.
    t.decode = x.decodeContent;
    if (x.decodeContent) {
      curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
      curl_easy_setopt(c, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    }
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(x.readSize));

    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(waits.connect.count()));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);  // the buffer goes before the handle
    if (t.refusal.empty() && t.headerOpen && CurlHeaderLimit(code)) t.refusal = HeaderBoundRefusal();
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t.outcome.status = static_cast<int>(status);
    t.outcome.answered = status != 0;
    // An encoded body that stops before its stream's end is cut short, whatever the connection said.
    t.outcome.complete = code == CURLE_OK && !t.sinkRefused && (!t.decoder || t.decoder->finished());
    t.outcome.contentLength = length;
    t.outcome.stalled = t.stalled;
    t.outcome.timedOut = t.timedOut;
    t.outcome.refused = !t.refusal.empty();
    if (!t.outcome.complete && !t.sinkRefused) {
      if (t.stalled)
        t.outcome.error = StallError(t.waits);
      else if (t.timedOut)
        t.outcome.error = TimeoutError(t.waits, t.pace);
      else if (t.outcome.refused)
        t.outcome.error = t.refusal;
      else if (code != CURLE_OK)
        t.outcome.error = errorText[0] ? errorText : curl_easy_strerror(code);
      else
        t.outcome.error = "the encoded body ends before its stream does";
    }
    return t.outcome;
  }

 public:
  // A cookie goes to the store as one line of tab-separated fields, and from there into the Cookie
  // header of later requests: a control character in it would split the one or the other.
  bool SetCookie(std::string_view url, std::string_view name, std::string_view data) override {
    if (!AddressRefusal("", url).empty() || !AddressRefusal("", name).empty() || !AddressRefusal("", data).empty()) {
      return false;
    }
    const std::string host = HostOf(url);
    if (host.empty() || name.empty()) return false;
    const size_t semicolon = data.find(';');
    const std::string_view value = data.substr(0, semicolon);
    std::string domain = host, path = "/";
    bool forSubdomains = false;
    std::int64_t expires = 0;
    bool expired = false;
    std::string_view rest = semicolon == std::string_view::npos ? std::string_view() : data.substr(semicolon + 1);
    while (!rest.empty()) {
      const size_t next = rest.find(';');
      const std::string_view attribute = Trimmed(rest.substr(0, next));
      rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
      const size_t eq = attribute.find('=');
      if (eq == std::string_view::npos) continue;
      const std::string_view key = attribute.substr(0, eq), val = Trimmed(attribute.substr(eq + 1));
      if (StartsWithNoCase(key, "expires") && key.size() == 7) {
        const time_t when = curl_getdate(std::string(val).c_str(), nullptr);
        if (when == -1) return false;
        expires = static_cast<std::int64_t>(when);
        expired = when <= std::time(nullptr);
      } else if (StartsWithNoCase(key, "path") && key.size() == 4) {
        path = std::string(val);
      } else if (StartsWithNoCase(key, "domain") && key.size() == 6) {
        std::string_view d = val;
        while (d.starts_with('.')) d.remove_prefix(1);
        if (d.empty()) return false;
        domain = HostOf(d);
        forSubdomains = true;
      }
    }
    // A cookie stored with an expiry in the past replaces the live one and is dropped by curl at
    // its next look at the store; the listing below never shows it.
    const std::string line = JoinLine(domain, forSubdomains, path, expired ? 1 : expires, name, value);
    EasyHandle easy;
    if (!easy.curl) return false;
    curl_easy_setopt(easy.curl, CURLOPT_SHARE, Jar().handle());
    curl_easy_setopt(easy.curl, CURLOPT_COOKIEFILE, "");
    return curl_easy_setopt(easy.curl, CURLOPT_COOKIELIST, line.c_str()) == CURLE_OK;
  }

  std::vector<JarCookie> Cookies() override {
    std::vector<JarCookie> cookies;
    EasyHandle easy;
    if (!easy.curl) return cookies;
    curl_easy_setopt(easy.curl, CURLOPT_SHARE, Jar().handle());
    curl_easy_setopt(easy.curl, CURLOPT_COOKIEFILE, "");
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(easy.curl, CURLINFO_COOKIELIST, &list) != CURLE_OK) return cookies;
    const std::int64_t now = std::time(nullptr);
    for (curl_slist* item = list; item; item = item->next) {
      std::string_view line = item->data;
      if (line.starts_with("#HttpOnly_")) line.remove_prefix(10);
      std::string_view fields[7];
      size_t count = 0;
      while (count < 7) {
        const size_t tab = count < 6 ? line.find('\t') : std::string_view::npos;
        fields[count++] = line.substr(0, tab);
        if (tab == std::string_view::npos) break;
        line.remove_prefix(tab + 1);
      }
      if (count < 7) continue;
      JarCookie cookie;
      cookie.domain = std::string(fields[0].starts_with('.') ? fields[0].substr(1) : fields[0]);
      cookie.forSubdomains = fields[1] == "TRUE";
      cookie.path = std::string(fields[2]);
      cookie.secure = fields[3] == "TRUE";
      cookie.expires = std::strtoll(std::string(fields[4]).c_str(), nullptr, 10);
      cookie.name = std::string(fields[5]);
      cookie.value = std::string(fields[6]);
      if (cookie.expires != 0 && cookie.expires <= now) continue;
      cookies.push_back(std::move(cookie));
    }
    curl_slist_free_all(list);
    return cookies;
  }

 private:
  static std::string JoinLine(const std::string& domain, bool forSubdomains, const std::string& path,
                              std::int64_t expires, std::string_view name, std::string_view value) {
    std::string line = forSubdomains ? "." + domain : domain;
    line += forSubdomains ? "\tTRUE\t" : "\tFALSE\t";
    line += path + "\tFALSE\t" + std::to_string(expires) + "\t";
    line.append(name).append("\t").append(value);
    return line;
  }
};

std::atomic<HttpTransport*> gReplacement{nullptr};

}  // namespace

HttpTransport& CurrentHttpTransport() {
  static CurlTransport system;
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

std::string CurrentCertificateAuthorities() {
  std::lock_guard lock(gSettingsMutex);
  return gAuthorities;
}

void SetCertificateAuthorities(std::string_view bundle) {
  std::lock_guard lock(gSettingsMutex);
  gAuthorities = std::string(bundle);
}

void PinHostAddress(std::string_view host, std::string_view address) {
  std::lock_guard lock(gSettingsMutex);
  gPins[std::string(host)] = std::string(address);
}

void ClearHostPins() {
  std::lock_guard lock(gSettingsMutex);
  gPins.clear();
}

}  // namespace talvane
