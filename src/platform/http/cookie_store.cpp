/*
 * Keeps a process's cookies as JarCookie records in one vector guarded by one mutex. Cookies come
 * in two ways: Set parses a program's value and attributes, and TakeFromAnswer parses a server's
 * Set-Cookie value. Both build a record and hand it to Put, which keys it by name, domain and
 * path. HeaderFor and Cookies read the vector back, leaving out expired entries. ParseHttpDate
 * turns date attributes into seconds since 1970, with DaysFromCivil doing the calendar arithmetic.
 */
#include "platform/http/cookie_store.h"

#include <cctype>
#include <cstdlib>
#include <ctime>

#include "platform/http/http_shared.h"

namespace talvane {
namespace {

// Only spaces and tabs are stripped, the whitespace that may surround cookie attributes; other
// control bytes stay in place.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// With the sizes equal, a case-blind prefix match covers the whole text, so this is case-blind
// equality.
bool EqualsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counts March as the first month, so a leap day falls at the end of the counted year. Tracing
  // 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 − 719468
  // gives 0.
  y -= m <= 2;
  // Makes the division round down for negative years, so each era is a whole 400-year block.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The parts of a URL that cookie matching needs; the path stays "/" when the URL has none.
struct Address {
  bool https = false;
  std::string host;
  std::string path = "/";
};

Address AddressOf(std::string_view url) {
  Address a;
  a.https = StartsWithNoCase(url, "https://");
  a.host = HostOf(url);
  if (const size_t scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  const size_t slash = url.find('/');
  if (slash != std::string_view::npos) {
    std::string_view path = url.substr(slash);
    path = path.substr(0, path.find_first_of("?#"));
    a.path = std::string(path);
  }
  return a;
}

// Domain "b.com" marked forSubdomains matches "a.b.com" but not "ab.com", because the byte before
// the suffix must be a dot.
bool HostMatches(const JarCookie& c, std::string_view host) {
  if (host == c.domain) return true;
  return c.forSubdomains && host.size() > c.domain.size() && host.ends_with(c.domain) &&
         host[host.size() - c.domain.size() - 1] == '.';
}

// Cookie path "/docs" matches "/docs" and "/docs/a" but not "/docsx".
bool PathMatches(std::string_view cookiePath, std::string_view requestPath) {
  if (!requestPath.starts_with(cookiePath)) return false;
  return requestPath.size() == cookiePath.size() || cookiePath.ends_with('/') || requestPath[cookiePath.size()] == '/';
}

// An expires of 0 marks a session cookie, which never expires here.
bool Expired(const JarCookie& c, std::int64_t now) { return c.expires != 0 && c.expires <= now; }

}  // namespace

// Splits the text at spaces, commas, dashes and tabs. A token with ':' is the time and a token
// starting with a digit is the day or the year. A longer word is taken as the month when it starts
// with a month's three letters, and any other word ("GMT", a weekday) is skipped.
std::optional<std::int64_t> ParseHttpDate(std::string_view text) {
  static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  int day = -1, month = -1, year = -1, hour = -1, minute = -1, second = -1;
  size_t i = 0;
  while (i < text.size()) {
    const auto isDelimiter = [](char c) { return c == ' ' || c == ',' || c == '-' || c == '\t'; };
    if (isDelimiter(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && !isDelimiter(text[end])) ++end;
    const std::string_view token = text.substr(i, end - i);
    i = end;
    // The time needs exactly three parts of one or two digits, so "8:5:9" passes while "08:49" or
    // "1:2:3:4" fail.
    if (token.find(':') != std::string_view::npos) {
      int parts[3] = {-1, -1, -1}, count = 0;
      std::string_view rest = token;
      while (count < 3) {
        const size_t colon = rest.find(':');
        const std::string_view piece = rest.substr(0, colon);
        if (piece.empty() || piece.size() > 2) return std::nullopt;
        int value = 0;
        for (const char c : piece) {
          if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
          value = value * 10 + (c - '0');
        }
        parts[count++] = value;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
      }
      if (count != 3) return std::nullopt;
      hour = parts[0], minute = parts[1], second = parts[2];
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(token[0]))) {
      int value = 0;
      for (const char c : token) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        // Stops the running value long before it could overflow an int.
        if (value > 100000) return std::nullopt;
        value = value * 10 + (c - '0');
      }
      // The first number of one or two digits is the day and the next number is the year. In
      // "06-Nov-94", 6 is the day and 94 becomes 1994.
      if (token.size() <= 2 && day < 0) {
        day = value;
      } else if (year < 0) {
        // Two-digit years: 70 to 99 are the 1900s, the rest the 2000s.
        year = token.size() <= 2 ? (value >= 70 ? 1900 + value : 2000 + value) : value;
      } else {
        return std::nullopt;
      }
      continue;
    }
    if (token.size() >= 3) {
      for (int m = 0; m < 12; ++m) {
        if (StartsWithNoCase(token, kMonths[m])) month = m + 1;
      }
    }
  }
  // Since all three time parts are set together and never negative, checking hour < 0 alone
  // confirms a time was found. Second 60 allows a leap second.
  if (day < 1 || day > 31 || month < 1 || year < 1601 || hour > 23 || minute > 59 || second > 60 || hour < 0) {
    return std::nullopt;
  }
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
         minute * 60 + second;
}

// A cookie with the same name, domain and path replaces the stored one. An expired cookie only
// deletes its match and is never added.
void CookieStore::Put(JarCookie cookie, bool expired) {
  std::lock_guard lock(mutex_);
  for (auto it = cookies_.begin(); it != cookies_.end(); ++it) {
    if (it->name == cookie.name && it->domain == cookie.domain && it->path == cookie.path) {
      if (expired) {
        cookies_.erase(it);
      } else {
        *it = std::move(cookie);
      }
      return;
    }
  }
  if (!expired) cookies_.push_back(std::move(cookie));
}

// A cookie goes into the Cookie header of later requests: a control character in it would split
// that header.
bool CookieStore::Set(std::string_view url, std::string_view name, std::string_view data) {
  // Any control byte in the URL, the name or the data refuses the cookie.
  if (!AddressRefusal("", url).empty() || !AddressRefusal("", name).empty() || !AddressRefusal("", data).empty()) {
    return false;
  }
  JarCookie cookie;
  cookie.domain = HostOf(url);
  cookie.path.assign(1, '/');
  if (cookie.domain.empty() || name.empty()) return false;
  cookie.name = std::string(name);
  const size_t semicolon = data.find(';');
  cookie.value = std::string(data.substr(0, semicolon));
  bool expired = false;
  std::string_view rest = semicolon == std::string_view::npos ? std::string_view() : data.substr(semicolon + 1);
  while (!rest.empty()) {
    const size_t next = rest.find(';');
    const std::string_view attribute = Trimmed(rest.substr(0, next));
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    const size_t eq = attribute.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = attribute.substr(0, eq), value = Trimmed(attribute.substr(eq + 1));
    if (EqualsNoCase(key, "expires")) {
      const std::optional<std::int64_t> when = ParseHttpDate(value);
      // An unreadable expires date refuses the whole cookie here. Attributes without '=' are
      // skipped.
      if (!when) return false;
      cookie.expires = *when;
      expired = *when <= std::time(nullptr);
    } else if (EqualsNoCase(key, "path")) {
      cookie.path = std::string(value);
    } else if (EqualsNoCase(key, "domain")) {
      std::string_view d = value;
      while (d.starts_with('.')) d.remove_prefix(1);
      if (d.empty()) return false;
      // The Domain attribute is taken without checking it against the URL's host.
      cookie.domain = HostOf(d);
      cookie.forSubdomains = true;
    }
  }
  Put(std::move(cookie), expired);
  return true;
}

void CookieStore::TakeFromAnswer(std::string_view url, std::string_view setCookie) {
  const Address from = AddressOf(url);
  const size_t semicolon = setCookie.find(';');
  const std::string_view pair = setCookie.substr(0, semicolon);
  const size_t eq = pair.find('=');
  if (eq == std::string_view::npos) return;
  JarCookie cookie;
  cookie.name = std::string(Trimmed(pair.substr(0, eq)));
  cookie.value = std::string(Trimmed(pair.substr(eq + 1)));
  if (cookie.name.empty() || from.host.empty()) return;
  cookie.domain = from.host;
  // Without a path the cookie belongs to the folder of the address that set it.
  const size_t lastSlash = from.path.rfind('/');
  // With no Path attribute, "/a/b/page" gives "/a/b" and "/page" gives "/".
  cookie.path = lastSlash == 0 || lastSlash == std::string::npos ? "/" : from.path.substr(0, lastSlash);
  const std::int64_t now = std::time(nullptr);
  bool expired = false, haveMaxAge = false;
  std::string_view rest = semicolon == std::string_view::npos ? std::string_view() : setCookie.substr(semicolon + 1);
  while (!rest.empty()) {
    const size_t next = rest.find(';');
    const std::string_view attribute = Trimmed(rest.substr(0, next));
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    const size_t aeq = attribute.find('=');
    // An attribute without '=' such as "Secure" is all key and has an empty value.
    const std::string_view key = Trimmed(attribute.substr(0, aeq));
    const std::string_view value =
        aeq == std::string_view::npos ? std::string_view() : Trimmed(attribute.substr(aeq + 1));
    if (EqualsNoCase(key, "secure")) {
      cookie.secure = true;
    } else if (EqualsNoCase(key, "path") && value.starts_with('/')) {
      cookie.path = std::string(value);
    } else if (EqualsNoCase(key, "domain") && !value.empty()) {
      std::string_view d = value;
      while (d.starts_with('.')) d.remove_prefix(1);
      const std::string domain = HostOf(d);
      JarCookie probe;
      probe.domain = domain;
      probe.forSubdomains = true;
      // A Domain that does not cover the answering host drops the whole cookie. For host
      // "a.b.com", ".b.com" is kept but "c.com" is dropped.
      if (domain.empty() || !HostMatches(probe, from.host)) return;
      cookie.domain = domain;
      cookie.forSubdomains = true;
    } else if (EqualsNoCase(key, "max-age")) {
      const std::string digits(value);
      char* end = nullptr;
      const long long seconds = std::strtoll(digits.c_str(), &end, 10);
      // A non-numeric Max-Age is ignored. A zero or negative one sets expires to 1, a time already
      // past, so Put deletes any stored match.
      if (digits.empty() || *end != '\0') continue;
      haveMaxAge = true;
      expired = seconds <= 0;
      cookie.expires = expired ? 1 : now + seconds;
    } else if (EqualsNoCase(key, "expires") && !haveMaxAge) {
      if (const std::optional<std::int64_t> when = ParseHttpDate(value)) {
        cookie.expires = *when;
        expired = *when <= now;
      }
    }
  }
  // A secure cookie sent over plain HTTP is dropped.
  if (cookie.secure && !from.https) return;
  Put(std::move(cookie), expired);
}

// Cookies are joined with "; " in the order they were first stored.
std::string CookieStore::HeaderFor(std::string_view url) {
  const Address to = AddressOf(url);
  const std::int64_t now = std::time(nullptr);
  std::string header;
  std::lock_guard lock(mutex_);
  for (const JarCookie& c : cookies_) {
    if (Expired(c, now) || !HostMatches(c, to.host) || !PathMatches(c.path, to.path) || (c.secure && !to.https)) {
      continue;
    }
    if (!header.empty()) header += "; ";
    header += c.name + "=" + c.value;
  }
  return header;
}

// Expired entries stay in the vector until the same key is put again; only the copy returned here
// leaves them out.
std::vector<JarCookie> CookieStore::Cookies() {
  const std::int64_t now = std::time(nullptr);
  std::lock_guard lock(mutex_);
  std::vector<JarCookie> live;
  for (const JarCookie& c : cookies_) {
    if (!Expired(c, now)) live.push_back(c);
  }
  return live;
}

}  // namespace talvane
