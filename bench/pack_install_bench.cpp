// A pack install through the download window's worker, with its progress shown on the real Qt
// toolkit (offscreen), set beside `talvane-cli download` of the same file, alternating in one run.
// The window's worker should take at most 1.2 times as long. The worker's fixed pause between the
// download and the file's test is left out (it is a wait, not work).
//
//   build/bench/pack_install_bench URL TALVANE_CLI WORK_DIR [ROUNDS]   (bench/pack_install.sh runs it)

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/download_window.h"
#include "app/main_window.h"
#include "platform/host_path.h"
#include "platform/qt/toolkit_qt.h"

namespace talvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One install of the window's worker: the seconds from its start to its end, while the UI thread
// runs the window modally and draws the progress it is sent, as in the program.
double WindowInstall(AppState& app, const std::string& url, const fs::path& game) {
  fs::remove(game / "Game" / "Logz" / "ditu1.zip");
  const std::shared_ptr<DownloadWindowState> window = CreateDownloadWindow(app);
  DownloadJob job;
  job.packUrl = url;
  job.gameRootAtClick = Path::FromHost(game);
  job.targetPath = job.gameRootAtClick / "Game\\Logz\\ditu1.zip";
  job.fileName = "ditu1.zip";
  job.kindPrefix = "ditu";
  double seconds = 0;
  std::thread worker([&] {
    const auto start = Clock::now();
    DownloadWorker(app, window, job, {}, std::chrono::milliseconds(0));
    seconds = Seconds(Clock::now() - start);
    app.ui().CloseModal(window->window);
  });
  app.ui().RunModal(window->window);
  worker.join();
  app.ui().DestroyWindow(window->window);
  if (!fs::exists(game / "Game" / "Logz" / "ditu1.zip")) {
    std::fprintf(stderr, "the window's install failed\n");
    std::exit(1);
  }
  return seconds;
}

double CliDownload(const std::string& cli, const std::string& url, const fs::path& out) {
  fs::remove(out);
  const std::string command = "'" + cli + "' download '" + url + "' '" + out.string() + "' >/dev/null 2>&1";
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "talvane-cli download failed\n");
    std::exit(1);
  }
  return Seconds(Clock::now() - start);
}

int Main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: pack_install_bench URL TALVANE_CLI WORK_DIR [ROUNDS]\n");
    return 2;
  }
  const std::string url = argv[1], cli = argv[2];
  const fs::path work = argv[3];
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 7;
  fs::create_directories(work / "game" / "Game" / "Logz");
  std::ofstream(work / "game" / "Game" / "ClientZips.txt") << "Game\\a.zip\r\n";
  fs::create_directories(work / "program");

  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qtArgc = 1;
  char name[] = "pack_install_bench";
  char* qtArgv[] = {name, nullptr};
  const std::unique_ptr<Toolkit> toolkit = CreateQtToolkit(qtArgc, qtArgv);
  AppState app;
  app.services.ui = toolkit.get();
  app.ProgramDir = FromHostPath(work / "program");
  BuildMainWindow(app);
  std::vector<double> window, cliTimes;
  for (int i = 0; i < rounds; ++i) {
    // The disk is synced before each run, outside the timing, so that none pays for the write-back
    // of the one before it.
    std::system("sync");
    window.push_back(WindowInstall(app, url, work / "game"));
    std::system("sync");
    cliTimes.push_back(CliDownload(cli, url, work / "cli.zip"));
  }
  const double w = Median(window), c = Median(cliTimes);
  std::printf("rounds: %d\n", rounds);
  std::printf("download window's worker  median %.3f s\n", w);
  std::printf("talvane-cli download      median %.3f s\n", c);
  std::printf("time ratio (window/cli): %.3f   (goal <= 1.2)\n", w / c);
  return 0;
}

}  // namespace
}  // namespace talvane

int main(int argc, char** argv) { return talvane::Main(argc, argv); }
