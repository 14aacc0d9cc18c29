#pragma once
// The plain HTTP GET of the program's pages and pictures: the remote configuration, the stock
// package list, previews, skin pictures, the free-heroes script.

#include <stop_token>
#include <string>
#include <string_view>

#include "base/result.h"

namespace talvane {

// The whole response body as bytes, or why there is none: no connection, a broken transfer, or an
// error status (400 and above). Redirects are followed; cookies go through the cookie store. A
// failure is logged.
Result<std::string> HttpGetBytes(std::string_view url);
// The same GET on a worker: a stop requested on `stop` ends it early, failing with "stopped".
Result<std::string> HttpGetBytes(std::string_view url, std::stop_token stop);

}  // namespace talvane
