/*
 * Builds the paths of a kind's preview cache under the program folder, and one list item per
 * catalogue record. Each item takes its record's name and loads its picture through
 * LoadCachedPicture, which reads the cached file or fetches it from the record's preview URL.
 */
#include "packs/pack_list.h"

#include "platform/files.h"
#include "platform/log.h"
#include "text/encoding.h"
#include "text/marker_text.h"

namespace talvane {

std::string PreviewFolderPath(std::string_view programDir, const ResourceKind& kind) {
  return JoinText(programDir, "\\", kind.previewFolder);
}

std::string PreviewPath(std::string_view programDir, const ResourceKind& kind, int n) {
  return JoinText(PreviewFolderPath(programDir, kind), "\\", std::to_string(n), ".jpg");
}

void EnsurePreviewFolder(std::string_view programDir, const ResourceKind& kind) {
  const std::string folder = PreviewFolderPath(programDir, kind);
  // An existing folder is left as it is, hidden or not.
  if (IsDirectory(folder)) return;
  if (Status made = CreateDirectory(folder); !made) {
    LogLine("previews: cannot create " + GbkToUtf8(folder) + ": " + made.reason());
    return;
  }
  // The folder is hidden only after this call has made it.
  SetFileAttributes(folder, /*hidden=*/true, /*system=*/false);
}

PackListItem LoadPackListItem(const CatalogueIndex& index, const ResourceKind& kind, int n, std::string_view programDir,
                              const PreviewFetch& fetch, std::stop_token stop,
                              std::chrono::system_clock::time_point now) {
  PackListItem item;
  item.n = n;
  const std::string_view record = index.Record(n);
  item.name = CatalogueRecordName(record, kind);
  item.previewPath = PreviewPath(programDir, kind, n);
  CachedPicture preview = LoadCachedPicture(item.previewPath, CataloguePreviewUrl(record), fetch, stop, now);
  // `fetched` is true only when this call took the picture from the network, as on a first load
  // with an empty cache.
  item.fetched = preview.source == PictureSource::Fetched;
  item.previewBytes = std::move(preview.bytes);
  return item;
}

}  // namespace talvane
