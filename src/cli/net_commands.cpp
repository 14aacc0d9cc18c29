/*
 * Carries out three HTTP commands over the net library. Fetch builds one HttpCall from its options
 * and prints either the body or a JSON record of the call. Resolve turns a pack page into its
 * download link and the cookies the store then holds for that address. Download resolves the page
 * and streams the file to disk with a progress line. Each command prints its output before it
 * judges the result, so a failure still shows what came back; usage errors return 2 and failed
 * requests return 1.
 */
#include "cli/net_commands.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/terminal.h"
#include "net/cookie_jar.h"
#include "net/download.h"
#include "net/http_request.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/signal_stop.h"
#include "text/encoding.h"
#include "text/marker_text.h"

namespace talvane::cli {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The status code of a response's headers, which begin with the status line ("HTTP/1.1 404 Not
// Found"); nothing when no status line came.
std::optional<int> StatusOfHeaders(std::string_view rawHeaders) {
  // Example: "HTTP/1.1 404 Not Found" has its first space at index 8, so the three characters from
  // index 9, "404", give 404. Headers that do not begin with "HTTP/" give nothing.
  if (!rawHeaders.starts_with("HTTP/")) return std::nullopt;
  const size_t space = rawHeaders.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  // A status line cut short, or with anything but digits in those three places, gives nothing,
  // because WholeNumber takes digits only.
  return WholeNumber(rawHeaders.substr(space + 1, 3));
}

// A file host's page that holds no download link resolves to the bare scheme.
bool HoldsNoLink(const Result<std::string>& resolved) { return resolved && *resolved == "http://"; }

std::string NoLinkReason(const std::string& url) { return "the page " + url + " holds no download link"; }

}  // namespace

int Fetch(const Args& args) {
  // Only these five options take a value. Parsing stops at one given last without a value, so its
  // error is checked before anything else is read.
  const Options options(args, {"--method", "--post", "--cookie", "--header", "--proxy"});
  if (!options.error().empty()) return UsageError("fetch", options.error());
  if (auto unknown =
          options.Unknown({"--method", "--post", "--cookie", "--header", "--proxy", "--no-redirect", "--json"}))
    return UsageError("fetch", "unknown option " + *unknown);
  if (options.positional().size() != 1) return UsageError("fetch", "give one URL");

  const std::string url = ArgText(options.positional()[0]);
  HttpCall call;
  if (auto method = options.Last("--method")) {
    // Any whole number is passed on as the method; the two numbers the message names are not
    // checked here.
    const std::optional<int> number = WholeNumber(*method);
    if (!number) return UsageError("fetch", "--method is a number: 0 GET, 1 POST");
    call.method = *number;
  }
  if (auto post = options.Last("--post")) call.postText = ArgText(*post);
  if (auto cookie = options.Last("--cookie")) call.cookieText = ArgText(*cookie);
  // Each --header becomes one line of headerText, joined by CRLF in the order given: "A: 1" and
  // "B: 2" give "A: 1\r\nB: 2".
  for (const std::string& line : options.All("--header")) {
    if (!call.headerText.empty()) call.headerText += "\r\n";
    call.headerText += ArgText(line);
  }
  call.noRedirect = options.Has("--no-redirect");
  if (auto proxy = options.Last("--proxy")) call.proxy = ArgText(*proxy);

  // The fields of call that are read below are read after the request whether or not it succeeded,
  // so the JSON shows whatever headers and cookies call holds then.
  const Result<std::string> fetched = HttpRequest(url, call);
  // A failed request gives an empty body rather than no output; its reason follows on stderr.
  const std::string& body = fetched ? *fetched : std::string();
  const std::optional<int> status = StatusOfHeaders(call.rawHeaders);
  if (options.Has("--json")) {
    json out = {{"status", status ? json(*status) : json(nullptr)},
                {"body", Utf8(body)},
                {"receivedCookies", Utf8(call.receivedCookies)},
                {"headerText", Utf8(call.headerText)},
                {"location", Utf8(call.location)},
                {"rawHeaders", Utf8(call.rawHeaders)}};
    // cookieText appears in the JSON only when it holds a value.
    if (call.cookieText) out["cookieText"] = Utf8(*call.cookieText);
    PrintJson(out);
  } else {
    PrintText(body);
  }
  // The output above is printed first, so a failed request still shows its JSON or its empty body
  // before the reason and exit 1.
  if (!fetched) {
    std::fprintf(stderr, "talvane-cli fetch: %s\n", fetched.reason().c_str());
    return 1;
  }
  // The JSON carries the status for the caller to judge; the plain body does not.
  if (status && *status >= 400 && !options.Has("--json")) {
    // The URL is named as it was typed, not as ArgText converted it.
    std::fprintf(stderr, "talvane-cli fetch: %s answered with HTTP status %d\n", options.positional()[0].c_str(),
                 *status);
    return 1;
  }
  return 0;
}

int Resolve(const Args& args) {
  const Options options(args, {});
  if (auto unknown = options.Unknown({"--json"})) return UsageError("resolve", "unknown option " + *unknown);
  if (options.positional().size() != 1) return UsageError("resolve", "give one pack URL");

  const std::string url = ArgText(options.positional()[0]);
  // Resolving comes first, so the cookies read below from the store for the same URL include those
  // the page set while being resolved.
  const Result<std::string> resolved = ResolveDownloadLink(url);
  const std::string& link = resolved ? *resolved : std::string();
  std::string vid, vid1;
  json cookies = json::array();
  for (const std::string& pair : CookiesForUrl(url)) {
    cookies.push_back(Utf8(pair));
    // The prefixes do not overlap: "vid1=x" fails "vid=" at its fourth character, so it fills only
    // vid1. "vid=abc" gives "abc". A later pair of the same name replaces an earlier one.
    if (pair.starts_with("vid=")) vid = pair.substr(4);
    if (pair.starts_with("vid1=")) vid1 = pair.substr(5);
  }
  if (options.Has("--json")) {
    PrintJson({{"link", Utf8(link)}, {"vid", Utf8(vid)}, {"vid1", Utf8(vid1)}, {"cookies", cookies}});
  } else {
    // Plain output is three lines: the link, then the vid= line and the vid1= line, with any
    // missing value left blank.
    PrintText(JoinText(link, "\nvid=", vid, "\nvid1=", vid1, "\n"));
  }
  if (!resolved) {
    std::fprintf(stderr, "talvane-cli resolve: %s\n", resolved.reason().c_str());
    return 1;
  }
  // A page without a link still resolves successfully, so this check comes after the failure check
  // and turns that case into exit 1.
  if (HoldsNoLink(resolved)) {
    std::fprintf(stderr, "talvane-cli resolve: %s\n", NoLinkReason(options.positional()[0]).c_str());
    return 1;
  }
  return 0;
}

int Download(const Args& args) {
  const Options options(args, {});
  if (auto unknown = options.Unknown({})) return UsageError("download", "unknown option " + *unknown);
  if (options.positional().size() != 2) return UsageError("download", "give a URL and a target file");

  // Every failure prints the window's download failure message first, then the reason, and exits
  // 1.
  const auto failed = [](const std::string& reason) {
    PrintError(JoinText(DownloadFailedMessage(), "\n"));
    std::fprintf(stderr, "talvane-cli download: %s\n", reason.c_str());
    return 1;
  };
  // A file host's page is resolved here, in the process that downloads: the cookies its page sets
  // live in this process's store, and the host accepts the download only with them.
  const Result<std::string> link = ResolveDownloadLink(ArgText(options.positional()[0]));
  if (!link) return failed(options.positional()[0] + ": " + link.reason());
  if (HoldsNoLink(link)) return failed(NoLinkReason(options.positional()[0]));

  const Path target = ArgText(options.positional()[1]);
  // What a killed download left beside the target goes before this one begins.
  std::error_code error;
  // Leftovers are looked for in the folder the target will be in, taken from its absolute path, so
  // a relative "out/p.zip" looks in out under the working directory.
  const Path folder = Path::FromHost(fs::absolute(target.Host(), error).parent_path());
  for (const std::string& removed : RemoveLeftoverTemporaries(folder)) {
    LogLine("download: removed the leftover of a stopped process: " + removed);
  }

  // Until here a signal ends the process where it lands: nothing has been written yet.
  const SignalStop signals;
  ProgressLine line;
  const auto progress = [&line](std::int64_t total, std::int64_t received) { line.Show(total, received); };
  // From here on a signal reaches the download through the stop token instead of ending the
  // process where it lands.
  const Status result = DownloadToFile(*link, target, progress, signals.token());
  // The progress line is finished before any failure message is printed.
  line.Finish();
  if (!result) return failed(result.reason());
  return 0;
}

}  // namespace talvane::cli
