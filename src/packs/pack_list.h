#pragma once
// What a kind's pack list shows: one item per record, in record order, each with its name and its
// preview picture from the program folder's preview cache. The window's list and talvane-cli's
// `packs list` are built from these items.
//
// The preview cache: ProgramDir\<previewFolder>\<n>.jpg holds record n's picture, fetched from the
// record's preview URL when the cache holds none, as net/picture_cache.h tells: a failed fetch
// writes no picture and is asked again only after a while.

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "net/picture_cache.h"
#include "packs/catalogue_index.h"
#include "remote/catalogue.h"

namespace talvane {

// Fetches an address's bytes on a worker; the empty text when there are none.
using PreviewFetch = PictureFetch;

// ProgramDir\<previewFolder>.
std::string PreviewFolderPath(std::string_view programDir, const ResourceKind& kind);
// ProgramDir\<previewFolder>\<n>.jpg.
std::string PreviewPath(std::string_view programDir, const ResourceKind& kind, int n);

// Creates the preview folder, hidden, when it is not a folder yet.
void EnsurePreviewFolder(std::string_view programDir, const ResourceKind& kind);

struct PackListItem {
  int n = 0;  // the item's number is its record's
  std::string name;
  std::string previewPath;
  std::string previewBytes;  // the picture; empty when there is none (yet)
  bool fetched = false;      // the preview came from the network this time
};

// Item n of the kind's list from the section's index: the record's name, and its preview from
// the cache, fetched and cached first when the cache has none. A stop requested before or during
// the fetch leaves the cache as it was and the item without a picture.
PackListItem LoadPackListItem(const CatalogueIndex& index, const ResourceKind& kind, int n, std::string_view programDir,
                              const PreviewFetch& fetch, std::stop_token stop = {},
                              std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace talvane
