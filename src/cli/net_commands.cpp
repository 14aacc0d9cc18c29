#include "cli/net_commands.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/signal_stop.h"
#include "cli/terminal.h"
#include "net/cookie_jar.h"
#include "net/download.h"
#include "net/http_request.h"
#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/log.h"
#include "text/encoding.h"
#include "text/marker_text.h"

namespace talvane::cli {

using nlohmann::json;
namespace fs = std::filesystem;

int Fetch(const Args& args) {
  const Options options(args, {"--method", "--post", "--cookie", "--header", "--proxy"});
  if (!options.error().empty()) return UsageError("fetch", options.error());
  if (auto unknown =
          options.Unknown({"--method", "--post", "--cookie", "--header", "--proxy", "--no-redirect", "--json"}))
    return UsageError("fetch", "unknown option " + *unknown);
  if (options.positional().size() != 1) return UsageError("fetch", "give one URL");

  const std::string url = ArgText(options.positional()[0]);
  HttpCall call;
  if (auto method = options.Last("--method")) {
    const std::optional<int> number = WholeNumber(*method);
    if (!number) return UsageError("fetch", "--method is a number: 0 GET, 1 POST");
    call.method = *number;
  }
  if (auto post = options.Last("--post")) call.postText = ArgText(*post);
  if (auto cookie = options.Last("--cookie")) call.cookieText = ArgText(*cookie);
  for (const std::string& line : options.All("--header")) {
    if (!call.headerText.empty()) call.headerText += "\r\n";
    call.headerText += ArgText(line);
  }
  call.noRedirect = options.Has("--no-redirect");
  if (auto proxy = options.Last("--proxy")) call.proxy = ArgText(*proxy);

  const Result<std::string> fetched = HttpRequest(url, call);
  const std::string& body = fetched ? *fetched : std::string();
  if (options.Has("--json")) {
    json out = {{"body", Utf8(body)},
                {"receivedCookies", Utf8(call.receivedCookies)},
                {"headerText", Utf8(call.headerText)},
                {"location", Utf8(call.location)},
                {"rawHeaders", Utf8(call.rawHeaders)}};
    if (call.cookieText) out["cookieText"] = Utf8(*call.cookieText);
    PrintJson(out);
  } else {
    PrintText(body);
  }
  if (!fetched) {
    std::fprintf(stderr, "talvane-cli fetch: %s\n", fetched.reason().c_str());
    return 1;
  }
  return 0;
}

int Resolve(const Args& args) {
  const Options options(args, {});
  if (auto unknown = options.Unknown({"--json"})) return UsageError("resolve", "unknown option " + *unknown);
  if (options.positional().size() != 1) return UsageError("resolve", "give one pack URL");

  const std::string url = ArgText(options.positional()[0]);
  const Result<std::string> resolved = ResolveDownloadLink(url);
  const std::string& link = resolved ? *resolved : std::string();
  std::string vid, vid1;
  json cookies = json::array();
  for (const std::string& pair : CookiesForUrl(url)) {
    cookies.push_back(Utf8(pair));
    if (pair.starts_with("vid=")) vid = pair.substr(4);
    if (pair.starts_with("vid1=")) vid1 = pair.substr(5);
  }
  if (options.Has("--json")) {
    PrintJson({{"link", Utf8(link)}, {"vid", Utf8(vid)}, {"vid1", Utf8(vid1)}, {"cookies", cookies}});
  } else {
    PrintText(JoinText(link, "\nvid=", vid, "\nvid1=", vid1, "\n"));
  }
  if (!resolved) {
    std::fprintf(stderr, "talvane-cli resolve: %s\n", resolved.reason().c_str());
    return 1;
  }
  return 0;
}

int Download(const Args& args) {
  const Options options(args, {});
  if (auto unknown = options.Unknown({})) return UsageError("download", "unknown option " + *unknown);
  if (options.positional().size() != 2) return UsageError("download", "give a URL and a target file");

  const std::string target = ArgText(options.positional()[1]);
  // What a killed download left beside the target goes before this one begins.
  std::error_code error;
  const fs::path folder = fs::absolute(ToHostPath(target), error).parent_path();
  for (const std::string& removed : RemoveLeftoverTemporaries(FromHostPath(folder))) {
    LogLine("download: removed the leftover of a stopped process: " + removed);
  }

  const SignalStop signals;
  ProgressLine line;
  const auto progress = [&line](std::int64_t total, std::int64_t received) { line.Show(total, received); };
  const Status result = DownloadToFile(ArgText(options.positional()[0]), target, progress, signals.token());
  line.Finish();
  if (!result) {
    PrintError(JoinText(DownloadFailedMessage(), "\n"));
    std::fprintf(stderr, "talvane-cli download: %s\n", result.reason().c_str());
    return 1;
  }
  return 0;
}

}  // namespace talvane::cli
