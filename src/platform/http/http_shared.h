#pragma once
// What the system HTTP transports share: the bounds read from the environment, the texts of the
// failures they name alike, the checks of a body against its bounds, and the small readings of
// URLs and header lines that both need.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/http_transport.h"

namespace talvane {

bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The value of a header line of raw headers (lines ended by CR LF), empty when there is none.
std::string RawHeaderValue(std::string_view raw, std::string_view name);

// The status code of a status line ("HTTP/1.1 302 Found"), 0 when it gives none.
int StatusOfLine(std::string_view line);

// The waits with the entries of TALVANE_HTTP_WAITS applied.
HttpWaits WaitsFromEnvironment();

// "the answer's headers pass the bound of 65536 bytes"
std::string HeaderBoundRefusal();

// Why the address a redirect names is not followed, from its header line ("Location: …" with or
// without its line end); empty for any other line, and for an address that may be followed.
std::string RedirectRefusal(std::string_view line);

// The host of an absolute URL (or of "host:port/…"), in lower case.
std::string HostOf(std::string_view url);

// The address as it goes on the request line: bytes the URL syntax has no place for (spaces, GBK
// characters) go as %XX escapes, the way a browser sends them. Control characters never come this
// far: the exchange is refused before it is carried.
std::string EscapedUrl(std::string_view url);

// Counts body bytes handed on against an exchange's body limit and against the most a body may
// decode to from the bytes that came over the line.
class BodyBounds {
 public:
  explicit BodyBounds(std::int64_t bodyLimit) : bodyLimit_(bodyLimit) {}
  // Whether `size` more bytes, made from `used` bytes of the body as it travelled, stay within the
  // bounds; when not, refusal() says why.
  bool Admits(std::size_t size, std::int64_t used);
  const std::string& refusal() const { return refusal_; }

 private:
  std::int64_t bodyLimit_;
  std::int64_t handed_ = 0;
  std::string refusal_;
};

// The words of an exchange ended by one of its waits: "no data for 60000 ms", "the page took longer
// than 90000 ms", "fewer than 1024 bytes a second for 60000 ms".
std::string StallError(const HttpWaits& waits);
std::string TimeoutError(const HttpWaits& waits, HttpPace pace);

}  // namespace talvane
