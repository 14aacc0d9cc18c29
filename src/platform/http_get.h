#pragma once
// The plain HTTP GET of the program's pages and pictures: the remote configuration, the stock
// package list, previews, skin pictures, the free-heroes script.

#include <string>
#include <string_view>

#include "base/result.h"

namespace talvane {

// The whole response body as bytes, or why there is none: no connection, a broken transfer, or an
// error status (400 and above). Redirects are followed; cookies go through the cookie store. A
// failure is logged.
Result<std::string> HttpGetBytes(std::string_view url);

}  // namespace talvane
