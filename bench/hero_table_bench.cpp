// A grid fill walks the hero table by number reading fields 1, 2 and 5 of every record. Its cost
// is set beside one SELECT of the same three columns from the same SQLCipher file: the walk should
// stay within twice that.

#define SQLITE_HAS_CODEC 1
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>

#include "heroes/hero_roster.h"
#include "heroes/hero_table.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {

constexpr int kRecords = 200;
const SecretText kPassword("Bn8cH4xw");

class NoBoxes final : public MessageBoxes {
 public:
  void ShowOk(std::string_view, std::string_view) override { std::abort(); }
};

const std::string& BenchFile() {
  static const std::string path = [] {
    const auto file = std::filesystem::temp_directory_path() / "talvane-bench-cc.edb";
    std::vector<RosterHero> heroes;
    for (int i = 1; i <= kRecords; ++i) {
      RosterHero h;
      h.key = "Hero" + std::to_string(i);
      h.displayName = GBK("暗裔剑魔—亚托克斯") + std::to_string(i);
      h.skinNames = GBK("暗裔剑魔-正义天使-猎天使魔");
      h.roles[i % 6] = true;
      heroes.push_back(h);
    }
    if (!BuildHeroDatabase(heroes, file.string(), kPassword.Reveal())) std::abort();
    return file.string();
  }();
  return path;
}

void CursorScanByNumber(benchmark::State& state) {
  NoBoxes boxes;
  HeroTable table;
  if (!table.Open(BenchFile(), kPassword, boxes)) std::abort();
  for (auto _ : state) {
    HeroCursor cursor = table.Lock();
    cursor.First();
    for (int i = 1; i <= cursor.RecordCount(); ++i) {
      std::string key = cursor.ReadText(kHeroKey);
      std::string name = cursor.ReadText(kDisplayName);
      double applied = cursor.ReadNumber(kAppliedSkin);
      benchmark::DoNotOptimize(key);
      benchmark::DoNotOptimize(name);
      benchmark::DoNotOptimize(applied);
      cursor.GoTo(i + 1);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(CursorScanByNumber);

// The yardstick: the three columns of every row in one prepared SELECT on an open connection, each
// row's texts copied out as the grid would keep them.
void OneSelectOfTheSameColumns(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(BenchFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
  sqlite3_key(db, kPassword.Reveal().data(), static_cast<int>(kPassword.Reveal().size()));
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT \"\xE8\x8B\xB1\xE6\x96\x87\xE5\x90\x8D\", DisplayName, AppliedSkin FROM heroes",
                         -1, &select, nullptr) != SQLITE_OK) {
    std::abort();
  }
  for (auto _ : state) {
    int rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                      static_cast<size_t>(sqlite3_column_bytes(select, 0)));
      std::string name(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                       static_cast<size_t>(sqlite3_column_bytes(select, 1)));
      double applied = sqlite3_column_double(select, 2);
      benchmark::DoNotOptimize(key);
      benchmark::DoNotOptimize(name);
      benchmark::DoNotOptimize(applied);
      ++rows;
    }
    sqlite3_reset(select);
    if (rows != kRecords) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  sqlite3_finalize(select);
  sqlite3_close(db);
}
BENCHMARK(OneSelectOfTheSameColumns);

}  // namespace
}  // namespace talvane

BENCHMARK_MAIN();
