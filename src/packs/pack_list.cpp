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
  if (IsDirectory(folder)) return;
  if (Status made = CreateDirectory(folder); !made) {
    LogLine("previews: cannot create " + GbkToUtf8(folder) + ": " + made.reason());
    return;
  }
  SetFileAttributes(folder, /*hidden=*/true, /*system=*/false);
}

PackListItem LoadPackListItem(const CatalogueIndex& index, const ResourceKind& kind, int n, std::string_view programDir,
                              const PreviewFetch& fetch, std::stop_token stop) {
  PackListItem item;
  item.n = n;
  const std::string_view record = index.Record(n);
  item.name = CatalogueRecordName(record, kind);
  item.previewPath = PreviewPath(programDir, kind, n);
  if (!FileExists(item.previewPath)) {
    if (stop.stop_requested()) return item;
    const std::string bytes = fetch ? fetch(CataloguePreviewUrl(record), stop) : std::string();
    // A fetch cut short by a stop is no answer: the next load fetches it again.
    if (stop.stop_requested()) return item;
    item.fetched = true;
    if (Status written = WriteFileWhole(item.previewPath, bytes); !written) {
      LogLine("previews: cannot cache " + GbkToUtf8(item.previewPath) + ": " + written.reason());
    }
    item.previewBytes = bytes;
    return item;
  }
  item.previewBytes = ReadFileBytes(item.previewPath);
  return item;
}

}  // namespace talvane
