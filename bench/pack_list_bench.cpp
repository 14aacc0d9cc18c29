// A pack list's catalogue work over a 2,000-record section whose previews are all cached: the
// section's index and the 2,000 items read from it, set beside one linear pass over the section's
// bytes (the floor any reading of the section pays). The index and its items should stay within
// three times that pass. Beside them, the same items with each record looked up from the section's
// start, as the marker rules alone would do it, and the catalogue part alone (no preview reads)
// both ways, since reading 2,000 cached files can outweigh the catalogue work.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>

#include "packs/catalogue_index.h"
#include "packs/pack_list.h"
#include "platform/files.h"
#include "platform/host_path.h"
#include "remote/catalogue.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

constexpr int kRecords = 2000;

const ResourceKind& MapKind() { return *ResourceKindByTag("ditu"); }

// The map section of a catalogue of 2,000 records, Chinese names among them, one record a line.
const std::string& Section() {
  static const std::string section = [] {
    const std::string names[] = {GBK("召唤师峡谷·冰雪节"), GBK("嚎哭深渊·暗夜"), GBK("扭曲丛林经典"),
                                 GBK("峡谷之巅 高清重制"), "Summoner's Rift HD"};
    std::string text = "[ditu-!-" + std::to_string(kRecords) + "-!\r\n";
    for (int n = 1; n <= kRecords; ++n) {
      const std::string number = std::to_string(n);
      text += JoinText("<", number, "-", names[n % std::size(names)], number, "----http://pic.example.invalid/preview/",
                       number, ".jpg====http://down.example.invalid/ditu/", number, ".zip-", number, ">\r\n");
    }
    text += "-ditu]";
    return CatalogueSectionOf(text, MapKind());
  }();
  return section;
}

// A program folder whose preview cache holds every record's picture (a few hundred bytes each).
struct ProgramFolder {
  std::filesystem::path host;
  std::string program;
  ProgramFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talvane-bench-packs-XXXXXX").string();
    host = mkdtemp(pattern.data());
    program = FromHostPath(host);
    EnsurePreviewFolder(program, MapKind());
    const std::string picture(400, '\x5A');
    for (int n = 1; n <= kRecords; ++n) {
      if (!WriteFileWhole(PreviewPath(program, MapKind(), n), picture)) std::abort();
    }
  }
  ~ProgramFolder() {
    std::error_code ec;
    std::filesystem::remove_all(host, ec);
  }
};

const std::string& ProgramDir() {
  static const ProgramFolder folder;
  return folder.program;
}

std::atomic<int> fetches = 0;
std::string NoFetch(std::string_view, std::stop_token) {
  ++fetches;
  return {};
}

void ReportSection(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Section().size()));
  if (fetches != 0) state.SkipWithError("a preview was fetched: the cache is not complete");
}

// The pack list's load: one index, then every item with its cached preview.
void IndexAndItems(benchmark::State& state) {
  const std::string& section = Section();
  const std::string& programDir = ProgramDir();
  for (auto _ : state) {
    CatalogueIndex index(section);
    for (int n = 1; n <= kRecords; ++n) {
      PackListItem item = LoadPackListItem(index, MapKind(), n, programDir, NoFetch, {});
      benchmark::DoNotOptimize(item);
    }
  }
  ReportSection(state);
}
BENCHMARK(IndexAndItems)->Unit(benchmark::kMillisecond);

// The floor: one pass over the section's bytes, counting the record openings.
void LinearScan(benchmark::State& state) {
  const std::string& section = Section();
  for (auto _ : state) benchmark::DoNotOptimize(std::count(section.begin(), section.end(), '<'));
  ReportSection(state);
}
BENCHMARK(LinearScan)->Unit(benchmark::kMicrosecond);

// The same pass by the marker rules: a marker the section does not hold.
void LinearFindText(benchmark::State& state) {
  const std::string& section = Section();
  for (auto _ : state) benchmark::DoNotOptimize(FindText(section, "<9999-"));
  ReportSection(state);
}
BENCHMARK(LinearFindText)->Unit(benchmark::kMicrosecond);

// The same items, each record looked up from the section's start, the preview read as an item
// reads a cached one.
void RescanAndItems(benchmark::State& state) {
  const std::string& section = Section();
  const std::string& programDir = ProgramDir();
  for (auto _ : state) {
    for (int n = 1; n <= kRecords; ++n) {
      PackListItem item;
      item.n = n;
      item.name = ParseCatalogueRecord(FindCatalogueRecord(section, n), MapKind()).name;
      item.previewPath = PreviewPath(programDir, MapKind(), n);
      if (FileExists(item.previewPath)) item.previewBytes = ReadFileBytes(item.previewPath);
      benchmark::DoNotOptimize(item);
    }
  }
  ReportSection(state);
}
BENCHMARK(RescanAndItems)->Unit(benchmark::kMillisecond);

// The catalogue part alone: the index and every record's fields.
void IndexAndRecords(benchmark::State& state) {
  const std::string& section = Section();
  for (auto _ : state) {
    CatalogueIndex index(section);
    for (int n = 1; n <= kRecords; ++n) {
      CatalogueRecord record = ParseCatalogueRecord(index.Record(n), MapKind());
      benchmark::DoNotOptimize(record);
    }
  }
  ReportSection(state);
}
BENCHMARK(IndexAndRecords)->Unit(benchmark::kMicrosecond);

// What the list's load itself reads of the catalogue when every preview is cached: the index and
// each item's name (the preview URL is cut only for a preview that has to be fetched).
void ListCatalogueWork(benchmark::State& state) {
  const std::string& section = Section();
  for (auto _ : state) {
    CatalogueIndex index(section);
    for (int n = 1; n <= kRecords; ++n) {
      std::string name = CatalogueRecordName(index.Record(n), MapKind());
      benchmark::DoNotOptimize(name);
    }
  }
  ReportSection(state);
}
BENCHMARK(ListCatalogueWork)->Unit(benchmark::kMicrosecond);

// Of that, the index and the record texts, the fields not yet cut apart.
void IndexAlone(benchmark::State& state) {
  const std::string& section = Section();
  for (auto _ : state) {
    CatalogueIndex index(section);
    for (int n = 1; n <= kRecords; ++n) benchmark::DoNotOptimize(index.Record(n));
  }
  ReportSection(state);
}
BENCHMARK(IndexAlone)->Unit(benchmark::kMicrosecond);

// The catalogue part with each record looked up from the section's start.
void RescanAndRecords(benchmark::State& state) {
  const std::string& section = Section();
  for (auto _ : state) {
    for (int n = 1; n <= kRecords; ++n) {
      CatalogueRecord record = ParseCatalogueRecord(FindCatalogueRecord(section, n), MapKind());
      benchmark::DoNotOptimize(record);
    }
  }
  ReportSection(state);
}
BENCHMARK(RescanAndRecords)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talvane

BENCHMARK_MAIN();
