#pragma once
// A page named on the command line: an http:// or https:// address (fetched with the plain GET)
// or a file holding the page as served.

#include <optional>
#include <string>

namespace talvane::cli {

// The page's bytes; the empty text (and the reason on standard error) when it cannot be had.
std::string ReadSourceBytes(const std::string& source);

// The same, telling a page that could not be had (nothing; the reason on standard error) from an
// empty one: for the commands whose whole work is reading the page.
std::optional<std::string> ReadSource(const std::string& source);

}  // namespace talvane::cli
