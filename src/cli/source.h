#pragma once
// A page named on the command line: an http:// or https:// address (fetched with the plain GET)
// or a file holding the page as served.

#include <optional>
#include <string>
#include <utility>

namespace talvane::cli {

// The page's bytes; nothing (and the reason on standard error) when it cannot be had, which a
// command never takes for an empty page.
std::optional<std::string> ReadSource(const std::string& source);

// What a game folder put back to stock holds when its stock list could not be had.
inline constexpr const char* kNoStockList =
    "the stock list could not be had: the package list kept its game lines and lost only the program's";

// The game's stock package list for a game folder put back to stock, read from a stock list page
// named on the command line (none when `source` is empty). Called as the reset's fetch; remembers
// whether the page could not be had, since the list then keeps its game lines instead of becoming
// the stock list, and the command has not done what it says.
class StockSource {
 public:
  explicit StockSource(std::string source) : source_(std::move(source)) {}
  std::string operator()();
  bool failed() const { return failed_; }

 private:
  std::string source_;
  bool failed_ = false;
};

}  // namespace talvane::cli
