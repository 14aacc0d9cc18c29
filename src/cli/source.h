#pragma once
// A page named on the command line: an http:// or https:// address (fetched with the plain GET)
// or a file holding the page as served.

#include <optional>
#include <string>
#include <utility>

#include "cli/options.h"

namespace talvane::cli {

// The page's bytes; nothing (and the reason on standard error) when it cannot be had, which a
// command never takes for an empty page.
std::optional<std::string> ReadSource(const std::string& source);

// The configuration page a command reads (UTF-8, as the command line gives it): --config SOURCE,
// else the page the program folder's settings name (RemotePage of talvane.ini, in the folder of
// --program-dir DIR or the program's own), as the window reads it; the empty text when neither
// names one.
std::string ConfigSourceOf(const Options& options);

// Whether the configuration page of ConfigSourceOf came from --config rather than the settings.
inline bool ConfigSourceGiven(const Options& options) { return options.Has("--config"); }

// For a command that reads the configuration page named as its one argument SOURCE: that, else
// ConfigSourceOf. `problem` is the usage problem (more than one page named, or none at all), and
// then `source` is empty.
struct SourceArgument {
  std::string source;
  std::string problem;
};
SourceArgument ConfigSourceArgument(const Options& options);

// The usage problem of a command that needs a configuration page and has none.
inline constexpr const char* kNoConfigSource =
    "give the configuration page with --config SOURCE (the settings, talvane.ini of the program folder, "
    "name none)";
inline constexpr const char* kNoConfigSourceArgument =
    "give the configuration page as SOURCE or with --config SOURCE (the settings, talvane.ini of the program "
    "folder, name none)";

// What a game folder put back to stock holds when its stock list could not be had.
inline constexpr const char* kNoStockList =
    "the stock list could not be had: the package list kept its game lines and lost only the program's";

// What a game folder put back to stock holds when the page could not be had but the game's own
// list was kept (game/game_own_list.h).
inline constexpr const char* kKeptListWritten =
    "the stock list page could not be had: the game's own list, kept the first time the program changed "
    "this game folder, was written instead";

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
