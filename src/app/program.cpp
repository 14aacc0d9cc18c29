// The desktop program: builds AppState, creates MainWindow, runs the start-up and the event loop.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "game/game_root.h"
#include "game/game_watcher.h"
#include "platform/desktop_toolkit.h"
#include "platform/environment.h"
#include "platform/http_get.h"
#include "platform/own_program.h"
#include "platform/processes.h"
#include "platform/program_dir.h"
#include "platform/shell.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

int main(int argc, char** argv) {
  using namespace talvane;
  // Before any thread starts, so that every thread inherits the block: the signals wait for the
  // UI thread, which ends the program as a close does (BuildMainWindow hands them to it).
  BlockTerminationSignals();
  // No thread may read the environment while it is written: it is written here, before any starts,
  // and the program's own reads are of a copy from then on.
  PrepareToolkitEnvironment();
  FreezeEnvironment();
  auto app = std::make_unique<AppState>();
  const Result<std::string> programDir = FindProgramDir();
  if (!programDir) {
    // Nothing can be kept without the data folder: the player hears why, and the program ends.
    std::unique_ptr<Toolkit> toolkit = CreateDesktopToolkit(argc, argv);
    std::fprintf(stderr, "talvane: %s\n", programDir.reason().c_str());
    toolkit->ShowMessage(JoinText(GBK("无法创建本软件的数据文件夹：\r\n\r\n"), Utf8ToGbk(programDir.reason())),
                         GBK("提示"), MessageBoxKind::Ok, kNoControl);
    return 1;
  }
  app->ProgramDir = *programDir;
  app->settings = LoadSettings(app->ProgramDir);
  BeginOpeningHeroTable(*app);
  std::unique_ptr<Toolkit> toolkit = CreateDesktopToolkit(argc, argv);

  app->executableName = OwnExecutableName();
  AppServices& s = app->services;
  s.ui = toolkit.get();
  s.httpGet = [](const std::string& url) { return HttpGetBytes(url).value_or(std::string()); };
  s.fetchPage = [](const std::string& url) { return HttpGetBytes(url); };
  s.httpGetOnWorker = [](std::string_view url, std::stop_token stop) {
    return HttpGetBytes(url, std::move(stop)).value_or(std::string());
  };
  s.claimInstance = [] { return ClaimOnlyInstance(); };
  s.listProcesses = [] { return ListProcesses(); };
  s.currentUser = CurrentUser();
  s.findGameRoot = [](std::string_view dir) { return FindGameRoot(dir); };
  s.openInBrowser = [](std::string_view address) { return OpenInBrowser(address); };
  s.openWithShell = [](std::string_view path) { return OpenWithShell(path); };
  s.endProcess = [](int code) {
    std::fflush(nullptr);
    std::_Exit(code);
  };
  s.findMatchClient = [](std::stop_token stop) { return FindMatchClient(std::move(stop)); };

  // Before any window: a second copy shows its box alone and ends.
  if (EndIfAlreadyRunning(*app)) return 0;
  BuildMainWindow(*app);
  const Rect screen = toolkit->ScreenRect();
  toolkit->MoveWindow(app->main.window, screen.x + (screen.width - kMainWindowWidth) / 2,
                      screen.y + (screen.height - kMainWindowHeight) / 2);
  toolkit->ShowWindow(app->main.window, true);
  PaintShownWindow(*toolkit, app->main.window, 2000);
  StartWebViewEngine(*toolkit);
  // A start-up that ends early has shut down already, or leaves by endProcess (a second copy).
  const int code = StartupSequence(*app) ? toolkit->Run() : 0;
  // The window's destruction ran the shutdown; a loop that ended otherwise gets it here.
  toolkit->Quit();
  ShutdownSequence(*app);
  if (!app->workersLeftRunning.empty()) {
    // Those workers may still use the state and hand work to the toolkit: the process ends under
    // them, with nothing freed, rather than destroy what they hold.
    for (const std::string& name : app->workersLeftRunning) {
      std::fprintf(stderr, "talvane: worker %s did not stop in time\n", GbkToUtf8(name).c_str());
    }
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;  // the toolkit goes, then the state, with every worker joined
}
