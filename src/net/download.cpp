#include "net/download.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "net/cookie_jar.h"
#include "net/download_page.h"
#include "net/http_request.h"
#include "net/url.h"
#include "platform/files.h"
#include "platform/http_transport.h"
#include "platform/log.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"
#include "text/sha256.h"

namespace talvane {
namespace {

constexpr std::size_t kReceiveBuffer = 65536;
// How many bytes a download writes between two looks at the disk's free space.
constexpr std::int64_t kDiskLookEvery = 1 << 20;

std::atomic<std::int64_t> gDiskReserve{100 << 20};

std::string FormatMegabytes(std::int64_t bytes) {
  const double rounded = std::floor(static_cast<double>(bytes) / 1048576.0 * 100.0 + 0.5) / 100.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.13g", rounded);
  return text;
}

std::string DownloadAgent() {
  const auto sinceStart =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  return "Agent" + std::to_string(sinceStart.count());
}

// "404 Not Found": the status code, and the words of the answer's status line when it has any
// (printable ASCII, at most 60 of them).
std::string StatusWords(int status, std::string_view rawHeaders) {
  std::string words = std::to_string(status);
  if (!rawHeaders.starts_with("HTTP/")) return words;
  std::string_view line = rawHeaders.substr(0, rawHeaders.find("\r\n"));
  const size_t space = line.find(' ');
  if (space == std::string_view::npos || line.size() <= space + 5 || line[space + 4] != ' ') return words;
  line = line.substr(space + 5, 60);
  std::string phrase;
  for (const char c : line) phrase += c >= 0x20 && c < 0x7F ? c : '?';
  phrase = TrimSpaces(phrase);
  return phrase.empty() ? words : words + " " + phrase;
}

// Why a page that came is not the download page to go on from, or the empty text. An error answer
// is the host's page about the error, whatever it holds; the cookie values go into the Cookie line
// of the download.
std::string PageRefusal(const HttpCall& call, const DownloadPageCut& cut) {
  if (call.status / 100 != 2) return "the file host answered " + StatusWords(call.status, call.rawHeaders);
  for (const auto& [name, value] : {std::pair{"vid", &cut.vid}, std::pair{"vid1", &cut.vid1}}) {
    if (std::string why = HeaderValueRefusal(JoinText("the page's cookie value \"", name, "\""), *value);
        !why.empty()) {
      return why;
    }
  }
  return {};
}

Failure Logged(std::string_view link, const Path& targetPath, std::string reason) {
  LogLine(JoinText("download: ", GbkToUtf8(LoggedUrl(link)), " to ", targetPath.Shown(), " failed: ", reason));
  return Failure{std::move(reason)};
}

}  // namespace

const std::string_view kDownloadHeaders =
    "Accept: */*\r\nAccept-Language: zh-cn\r\nAccept-Encoding: gzip, deflate\r\nUser-Agent: Mozilla/4.0(compatible; "
    "MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";

Result<std::string> ResolveDownloadLink(std::string_view packUrl) {
  if (FindText(packUrl, ".zip") != -1) return std::string(packUrl);

  HttpCall call;
  Result<std::string> fetched = HttpRequest(packUrl, call);
  DownloadPageCut cut = CutDownloadPage(fetched.value_or(std::string()));
  if (std::string why = fetched ? PageRefusal(call, cut) : std::string(); !why.empty()) {
    LogLine(JoinText("download: ", GbkToUtf8(LoggedUrl(packUrl)), ": ", why));
    fetched = Failure{std::move(why)};
    cut = DownloadPageCut{};
  }
  const DateTime tomorrow = NowDateTime() + 1;
  StoreCookie(packUrl, "vid", cut.vid, tomorrow);
  StoreCookie(packUrl, "vid1", cut.vid1, tomorrow);
  if (!fetched) return Failure{"no download page: " + fetched.reason()};
  return cut.link;
}

Result<DownloadedFile> DownloadToFile(std::string_view link, const Path& targetPath, const DownloadProgress& progress,
                                      std::stop_token stop) {
  if (link.empty()) return Logged(link, targetPath, "no address given");
  HttpExchange exchange;
  exchange.url = std::string(link);
  exchange.agent = DownloadAgent();
  for (std::string& line : SplitText(kDownloadHeaders, "\r\n")) exchange.headerLines.push_back(std::move(line));
  exchange.headerLines.push_back("Pragma: no-cache");
  exchange.proxy = HttpProxy::System;
  exchange.decodeContent = true;
  exchange.pace = HttpPace::Transfer;
  // The transport may fill a larger receive buffer than one chunk: the chunks are cut from it in
  // place, so memory stays one buffer, and a receive call per 10 KiB would cost the download a
  // quarter of its speed on a fast line.
  exchange.readSize = kReceiveBuffer;
  exchange.stop = stop;

  ChunkedFileWriter file(targetPath);
  if (!file.ok()) return Logged(link, targetPath, file.status().reason());
  std::string shortage = DiskShortage(targetPath, 0, gDiskReserve.load());
  if (!shortage.empty()) return Logged(link, targetPath, shortage);
  std::int64_t nextDiskLook = kDiskLookEvery;
  // Progress counts the body as it travelled, so that it ends at the Content-Length even when the
  // body was encoded and the file receives more (decoded) bytes than came over the line. Within one
  // delivery the travelled bytes are spread over its chunks in proportion; for a plain body that is
  // exactly the chunk sizes.
  std::int64_t travelled = 0;
  Sha256 sum;
  const HttpOutcome outcome =
      CurrentHttpTransport().Perform(exchange, [&](std::string_view chunk, const HttpBodyCount& count) {
        const std::int64_t total = count.contentLength > 0 ? count.contentLength : 0;
        const auto size = static_cast<std::int64_t>(chunk.size());
        if (file.written() + size >= nextDiskLook) {
          shortage = DiskShortage(targetPath, size, gDiskReserve.load());
          if (!shortage.empty()) return false;
          nextDiskLook = file.written() + size + kDiskLookEvery;
        }
        // What arrived goes to the file in one write; progress is still told chunk by chunk.
        if (!file.Write(chunk)) return false;
        sum.Add(chunk);
        const std::int64_t before = travelled;
        const std::int64_t step = std::max<std::int64_t>(count.received - before, 0);
        std::int64_t done = 0;
        while (done < size) {
          done += std::min<std::int64_t>(size - done, static_cast<std::int64_t>(kDownloadChunk));
          if (progress) progress(total, before + step * done / size);
        }
        travelled = before + step;
        return true;
      });
  // On any failure the writer removes what it wrote. An error answer's body is the server's page
  // about the error, not the pack.
  if (outcome.answered && outcome.status >= 400) {
    return Logged(link, targetPath, "HTTP status " + std::to_string(outcome.status));
  }
  if (!shortage.empty()) return Logged(link, targetPath, shortage);
  if (!file.ok()) return Logged(link, targetPath, file.status().reason());
  if (!outcome.complete && stop.stop_requested()) return Logged(link, targetPath, "stopped");
  if (!outcome.complete) return Logged(link, targetPath, IncompleteReason(outcome, travelled));
  if (Status committed = file.Commit(); !committed) return Logged(link, targetPath, committed.reason());
  return DownloadedFile{file.written(), sum.HexDigest()};
}

std::int64_t DownloadDiskReserve() { return gDiskReserve.load(); }
void SetDownloadDiskReserve(std::int64_t bytes) { gDiskReserve.store(bytes); }

int DownloadPercent(std::int64_t total, std::int64_t received) {
  if (total == 0) return 0;
  return static_cast<int>(received * 100 / total);
}

std::string DownloadProgressText(std::int64_t total, std::int64_t received) {
  return JoinText(FormatMegabytes(received), "MB/", FormatMegabytes(total), GBK("MB    已下载："),
                  std::to_string(DownloadPercent(total, received)), "%");
}

bool PackSizeAccepted(std::int64_t bytes) { return bytes / 1024 > 50; }

const std::string& DownloadFailedMessage() { return GBK("资源下载失败,重启软件即可！"); }
const std::string& PackTooSmallMessage() { return GBK("资源下载失败,请重启本软件！"); }

}  // namespace talvane
