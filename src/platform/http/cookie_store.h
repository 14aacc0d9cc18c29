#pragma once
// A process's cookie store for a transport that keeps none of its own: the cookies a program sets
// and those the answers set, and the Cookie header each request carries. Safe to use from any
// thread.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http_transport.h"

namespace talvane {

// Seconds since 1970 (UTC) of an HTTP date in any of the forms servers and programs write ("Sun, 06
// Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994", "Fri,
// 2-Jan-2026 8:5:9 GMT"); none for a text that names no whole date and time.
std::optional<std::int64_t> ParseHttpDate(std::string_view text);

class CookieStore {
 public:
  // As HttpTransport::SetCookie: one cookie for "http://host" from a value and its attributes.
  bool Set(std::string_view url, std::string_view name, std::string_view data);

  // Takes the cookie of one Set-Cookie header value of an answer to `url`. A cookie for a domain
  // the host does not belong to is dropped, as is one without a name.
  void TakeFromAnswer(std::string_view url, std::string_view setCookie);

  // The Cookie header value for a request to `url` ("a=1; b=2"), empty when no cookie applies: the
  // host matches, the path lies under the cookie's, and a secure cookie goes over HTTPS only.
  std::string HeaderFor(std::string_view url);

  // The unexpired cookies.
  std::vector<JarCookie> Cookies();

 private:
  void Put(JarCookie cookie, bool expired);
  std::mutex mutex_;
  std::vector<JarCookie> cookies_;  // in the order they were first set
};

}  // namespace talvane
