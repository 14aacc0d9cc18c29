#pragma once
// Bringing a pack from the network: the real address behind a file host's download page, and the
// streaming download into the target file.

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/path.h"

namespace talvane {

// The request header text of every pack download (lines joined by CR LF, no final CR LF).
extern const std::string_view kDownloadHeaders;

// The most bytes a download reads, writes and reports at once.
constexpr std::size_t kDownloadChunk = 10240;

// The address to download for a pack URL. A URL holding ".zip" is the file itself. Otherwise it is
// a file host's page: the page is requested, the link is cut out of its download block (or a
// mirror's, or the second page layout's), and the page script's two cookies "vid" and "vid1" are
// stored for the page's address for one day, so that the download is accepted. A cookie whose
// value the page did not give is deleted. Fails when the page could not be had, when the host
// answered with a status other than 2xx ("the file host answered 404 Not Found": an error page is
// no download page, whatever it holds), or when a cookie value holds a CR, LF or zero byte; the
// cookies are then cleared all the same. A page without a link gives the bare "http://".
Result<std::string> ResolveDownloadLink(std::string_view packUrl);

// Called after every chunk written: (Content-Length, 0 when the answer gives none; bytes so far).
using DownloadProgress = std::function<void(std::int64_t total, std::int64_t received)>;

// What a whole download put in its file: the size and the SHA-256 (64 lower-case hexadecimal
// digits) of the bytes written, summed as they were written.
struct DownloadedFile {
  std::int64_t size = 0;
  std::string sha256;
  bool operator==(const DownloadedFile&) const = default;
};

// Streams the link's body into `targetPath`, decoding a gzip or deflate content encoding, with the
// cookies of the store. Succeeds, with the size and digest of what the file holds, when the whole
// body was written. Fails, and logs why, when the
// server could not be reached, answered with an error status, the transfer broke off, stalled or
// stayed below the floor rate (see HttpWaits), the body decoded to far more than was sent, the
// disk came down to its reserve, or the target could not be written, and as "stopped" within about
// a second of a stop requested on `stop`. A failed download leaves no partial file, neither at the
// target nor beside it; a file that was there before stays as it was.
Result<DownloadedFile> DownloadToFile(std::string_view link, const Path& targetPath, const DownloadProgress& progress,
                                      std::stop_token stop = {});

// The free space a download leaves on the disk it writes to, 100 MiB unless changed: it stops and
// fails rather than take the last of it, which the game, Wine and the system need to work.
std::int64_t DownloadDiskReserve();
void SetDownloadDiskReserve(std::int64_t bytes);

// The whole percent of a download, 0 while the total is unknown.
int DownloadPercent(std::int64_t total, std::int64_t received);

// The status line after a chunk: "1.5MB/3MB    已下载：50%" (GBK).
std::string DownloadProgressText(std::int64_t total, std::int64_t received);

// Whether a downloaded pack is large enough to be one: more than 50 whole KiB.
bool PackSizeAccepted(std::int64_t bytes);

// The messages of a failed download (GBK): the transfer failed; the file was too small.
const std::string& DownloadFailedMessage();
const std::string& PackTooSmallMessage();

}  // namespace talvane
