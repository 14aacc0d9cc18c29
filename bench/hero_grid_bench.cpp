// Filling the hero grid with every hero of the shipped roster, on the real Qt toolkit (offscreen),
// set beside decoding the same icons alone to the 80 x 80 the grid keeps them at: the fill should
// cost at most 1.3 times that decoding. Decoding at the icons' own size (120 x 120) is measured
// too, for what keeping them at the cell's size costs.
//
//   build/bench/hero_grid_bench [--benchmark_repetitions=N]   (run from anywhere; it reads build/bin)

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/hero_page.h"
#include "app/main_window.h"
#include "heroes/hero_views.h"
#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/qt/toolkit_qt.h"
#include "settings/settings.h"

namespace talvane {
namespace {

class NoBoxes final : public MessageBoxes {
 public:
  void ShowOk(std::string_view, std::string_view) override { std::abort(); }
};

struct Program {
  int argc = 1;
  char name[8] = "bench";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<Toolkit> toolkit;
  AppState app;

  Program() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    toolkit = CreateQtToolkit(argc, argv);
    app.services.ui = toolkit.get();
    app.ProgramDir = FromHostPath(TALVANE_BENCH_BIN_DIR);
    app.settings = LoadSettings(app.ProgramDir);
    NoBoxes boxes;
    if (!app.heroes.Open(HeroDatabasePath(app.ProgramDir), app.settings.heroDbPassword, boxes)) std::abort();
    BuildMainWindow(app);
  }
};

Program& TheProgram() {
  static Program program;
  return program;
}

void FillAllHeroesOnQt(benchmark::State& state) {
  Program& p = TheProgram();
  for (auto _ : state) FillAllHeroes(p.app);
  state.counters["items"] = p.app.ui().ItemCount(p.app.main.heroGrid);
}
BENCHMARK(FillAllHeroesOnQt)->Unit(benchmark::kMillisecond);

std::vector<std::string> IconBytes(Program& p) {
  std::vector<std::string> icons;
  for (const HeroGridEntry& e : AllHeroEntries(p.app.heroes)) {
    icons.push_back(ReadFileBytes(HeroIconPath(p.app.ProgramDir, e.key).value_or(std::string())));
  }
  return icons;
}

void DecodeTheSameIcons(benchmark::State& state) {
  const std::vector<std::string> icons = IconBytes(TheProgram());
  for (auto _ : state) {
    for (const std::string& bytes : icons) {
      QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
      benchmark::DoNotOptimize(image);
    }
  }
  state.counters["icons"] = static_cast<double>(icons.size());
}
BENCHMARK(DecodeTheSameIcons)->Unit(benchmark::kMillisecond);

// The same icons decoded to the size of the grid's icon cells, as the grid keeps them.
void DecodeTheSameIconsAtTheirCellSize(benchmark::State& state) {
  const std::vector<std::string> icons = IconBytes(TheProgram());
  for (auto _ : state) {
    for (const std::string& bytes : icons) {
      QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
      QBuffer buffer(&data);
      buffer.open(QIODevice::ReadOnly);
      QImageReader reader(&buffer);
      reader.setScaledSize(reader.size().boundedTo(QSize(80, 80)));
      QImage image = reader.read();
      benchmark::DoNotOptimize(image);
    }
  }
  state.counters["icons"] = static_cast<double>(icons.size());
}
BENCHMARK(DecodeTheSameIconsAtTheirCellSize)->Unit(benchmark::kMillisecond);

// The same, with the pictures kept until the next round, as the grid keeps its own.
void DecodeAndKeepTheSameIcons(benchmark::State& state) {
  const std::vector<std::string> icons = IconBytes(TheProgram());
  std::vector<QImage> decoded;
  decoded.reserve(icons.size());
  for (auto _ : state) {
    decoded.clear();
    for (const std::string& bytes : icons) {
      decoded.push_back(QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())));
    }
    benchmark::DoNotOptimize(decoded.data());
  }
}
BENCHMARK(DecodeAndKeepTheSameIcons)->Unit(benchmark::kMillisecond);

// The parts of a fill, to see where its time goes.
void WalkTheTable(benchmark::State& state) {
  Program& p = TheProgram();
  for (auto _ : state) benchmark::DoNotOptimize(AllHeroEntries(p.app.heroes));
}
BENCHMARK(WalkTheTable)->Unit(benchmark::kMillisecond);

void ReadTheIconFiles(benchmark::State& state) {
  Program& p = TheProgram();
  const std::vector<HeroGridEntry> entries = AllHeroEntries(p.app.heroes);
  for (auto _ : state) {
    for (const HeroGridEntry& e : entries)
      benchmark::DoNotOptimize(ReadFileBytes(HeroIconPath(p.app.ProgramDir, e.key).value_or(std::string())));
  }
}
BENCHMARK(ReadTheIconFiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talvane

BENCHMARK_MAIN();
