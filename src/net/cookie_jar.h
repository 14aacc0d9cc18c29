#pragma once
// The process-wide cookie store (`CookieJar`) as the program writes and reads it, and the HTTP
// dates of its expiries.
//
// The store itself lives in the HTTP transport (platform/http_transport.h): every request that is
// not given a cookie text of its own sends the store's cookies for its host and path, and stores
// what its response sets. It is safe for one writer and one reader at a time.

#include <string>
#include <string_view>
#include <vector>

namespace talvane {

// The program's date type: days since 1899-12-30 00:00:00 with the time of day as the fraction,
// in local time. 0 is the empty date.
using DateTime = double;

DateTime MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
DateTime NowDateTime();

// "Fri, 2-Jan-2026 8:5:9 GMT": English weekday and month names, no leading zeros, and the time
// written as it is given (no conversion to GMT).
std::string CookieDate(DateTime t);

// Stores a cookie for the URL's host and again for its two-label domain, valid for the path "/".
// An empty value deletes the cookie (it is stored as "delete", expired in 1999); the empty date
// gives a cookie that lives until the process ends. True when the domain copy was stored.
bool StoreCookie(std::string_view url, std::string_view name, std::string_view value, DateTime expiry = 0);

// The cookie data text StoreCookie hands to the store, without and with the domain attribute.
std::string CookieData(std::string_view value, DateTime expiry);

// "name=value" of every cookie in the store that a request to the URL would carry.
std::vector<std::string> CookiesForUrl(std::string_view url);

}  // namespace talvane
