// Feeds the catalogue format a catalogue text and does for every kind what a pack list's load does
// with it: the kind's section, its index, each item's record, name and cached preview. The one-pass
// index must give the records the marker rules give. Input layout: the catalogue text.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_input.h"
#include "packs/catalogue_index.h"
#include "packs/pack_list.h"
#include "platform/files.h"
#include "remote/catalogue.h"
#include "tests/support/log_folder.h"
#include "tests/support/temp_folder.h"
#include "text/marker_text.h"

namespace {

using talvane::fuzz::Check;

// How many records of a section are held to the marker rules one by one, and how many items load
// their preview through the cache: enough for every branch, few enough for a quick run.
constexpr int kRecordsCompared = 64;
constexpr int kItemsLoaded = 3;

const talvane::TempFolder& ProgramDir() {
  // The operations log what they do: into a log of the run's own, not the user's.
  static const talvane::testing::LogFolder log;
  static const talvane::TempFolder folder;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvane;
  const std::string_view catalogue(reinterpret_cast<const char*>(data), size);
  const std::string& programDir = ProgramDir().program;

  for (const ResourceKind& kind : kResourceKinds) {
    Check(ResourceKindByTag(kind.sectionTag) == &kind);
    const std::string section = CatalogueSectionOf(catalogue, kind);
    const CatalogueIndex index(section);
    Check(index.Count() == CatalogueRecordCount(section));
    const int indexed = std::clamp(index.Count(), 0, kMostPackRecords);
    Check(index.ListLength() >= 0 && index.ListLength() <= indexed);

    // Up to the count the index gives what the marker rules find; past the list's length there is
    // no record left to find.
    for (int n = 1; n <= indexed; ++n) {
      if (n > kRecordsCompared && (n < index.ListLength() - 2 || n > index.ListLength() + 8)) continue;
      const std::string found = FindCatalogueRecord(section, n);
      Check(index.Record(n) == found);
      if (n > index.ListLength()) Check(found.empty());
    }
    for (int n : {0, -1, indexed + 1}) Check(index.Record(n).empty());

    for (int n = 1; n <= std::min(index.ListLength(), kItemsLoaded); ++n) {
      const std::string record(index.Record(n));
      const CatalogueRecord r = ParseCatalogueRecord(record, kind);
      Check(r.name == CatalogueRecordName(record, kind));
      Check(r.previewUrl == CataloguePreviewUrl(record));
      if (!kind.hasHeroKey) Check(r.heroKey.empty());
      const std::string percent = LoadingPercentText(n, index.ListLength());
      Check(std::stoi(percent.substr(4)) <= 100);

      // The first load fetches the preview and caches what came; the next reads the cache.
      EnsurePreviewFolder(programDir, kind);
      // The answer is a JPEG's start followed by the address: only a picture is cached.
      int fetches = 0;
      const std::string answer = "\xFF\xD8\xFF" + r.previewUrl;
      const PreviewFetch fetch = [&](std::string_view, std::stop_token) {
        ++fetches;
        return answer;
      };
      const PackListItem first = LoadPackListItem(index, kind, n, programDir, fetch);
      Check(first.n == n && first.name == r.name);
      if (r.previewUrl.empty()) {
        // No address, nothing to ask for.
        Check(!first.fetched && first.previewBytes.empty() && fetches == 0);
        continue;
      }
      Check(first.fetched && first.previewBytes == answer);
      const PackListItem again = LoadPackListItem(index, kind, n, programDir, fetch);
      Check(!again.fetched && again.previewBytes == answer && fetches == 1);
      (void)DeleteFile(first.previewPath);  // the next round writes it again either way
    }
  }
  return 0;
}
