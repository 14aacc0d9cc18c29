/*
 * Reads and writes the HTTP transport's process-wide cookie store, and converts between civil
 * dates and the program's DateTime (days since 1899-12-30, with the time as the fraction).
 * StoreCookie formats each cookie with CookieData, whose expiry text comes from CookieDate, and
 * stores it twice: host-only, then for a domain. CookiesForUrl filters the store with the matching
 * rule below.
 */
#include "net/cookie_jar.h"

#include <cmath>
#include <ctime>

#include "net/url.h"
#include "platform/http_transport.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

constexpr std::string_view kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // January and February count as the previous year's last months, so the leap day ends a year;
  // DaysFromCivil(1970, 1, 1) is 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

struct Civil {
  long long year;
  unsigned month, day;
};

// The inverse of DaysFromCivil: CivilFromDays(0) is 1970-01-01.
Civil CivilFromDays(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<long long>(yoe) + era * 400 + (m <= 2), m, d};
}

// The day count of DateTime 0; it is subtracted, and later added back, to move between the two
// epochs.
const long long kDay0 = DaysFromCivil(1899, 12, 30);

// The store's own rule: a domain cookie serves the hosts below its domain, but an address is
// only ever matched whole.
bool CookieMatches(const JarCookie& c, const std::string& host, std::string_view path) {
  const bool below = c.forSubdomains && !IsIpAddress(host) && host.size() > c.domain.size() &&
                     host.ends_with(c.domain) && host[host.size() - c.domain.size() - 1] == '.';
  const bool hostMatches = host == c.domain || below;
  return hostMatches && path.starts_with(c.path);
}

}  // namespace

DateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second) {
  const long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDay0;
  // E.g. 8:05:09 adds 29109/86400 of a day to the whole days.
  return static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

DateTime NowDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Local time, as DateTime is, not UTC.
  localtime_r(&now, &local);
  return MakeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

std::string CookieDate(DateTime t) {
  // Whole seconds, rounded, so that 8:05:09 stored as a fraction of a day comes back as 8:5:9.
  const auto seconds = static_cast<long long>(std::llround(t * 86400.0));
  // Truncating division leaves a negative rest before 1899-12-30: -0.25 gives 0 days and -21600 s,
  // which becomes day -1 at 18:0:0.
  long long days = seconds / 86400, rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const long long unixDays = days + kDay0;
  const Civil date = CivilFromDays(unixDays);
  // For days before 1970 the remainder is negative, and adding 11 keeps the index in range: day -1
  // gives 3, Wednesday.
  const auto weekday = static_cast<size_t>(((unixDays % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return JoinText(kWeekdays[weekday], ", ", std::to_string(date.day), "-", kMonths[date.month - 1], "-",
                  std::to_string(date.year), " ", std::to_string(rest / 3600), ":", std::to_string(rest / 60 % 60), ":",
                  std::to_string(rest % 60), " GMT");
}

std::string CookieData(std::string_view value, DateTime expiry) {
  std::string data(value);
  // The empty date writes no expires attribute.
  if (expiry != 0) data += JoinText("; expires=", CookieDate(expiry));
  data += "; path=/";
  return data;
}

bool StoreCookie(std::string_view url, std::string_view name, std::string_view value, DateTime expiry) {
  const std::string host = UrlHost(url);
  if (value.empty()) {
    value = "delete";
    expiry = MakeDateTime(1999, 1, 1, 1, 1, 1);
  }
  std::string data = CookieData(value, expiry);
  const std::string address = JoinText("http://", host);
  HttpTransport& jar = CurrentHttpTransport();
  // This host-only store's result is discarded; only the second store, with the domain attribute,
  // decides the answer.
  jar.SetCookie(address, name, data);
  data += JoinText("; domain=.", UrlHost(host, true));
  return jar.SetCookie(address, name, data);
}

std::vector<std::string> CookiesForUrl(std::string_view url) {
  const std::string host = UrlHost(url);
  const std::string path = UrlPath(url);
  std::vector<std::string> pairs;
  // The pairs come in the order the store lists its cookies.
  for (const JarCookie& c : CurrentHttpTransport().Cookies()) {
    if (CookieMatches(c, host, path)) pairs.push_back(JoinText(c.name, "=", c.value));
  }
  return pairs;
}

}  // namespace talvane
