// The desktop program: builds AppState, creates MainWindow, runs the start-up and the event loop.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "game/game_root.h"
#include "platform/http_get.h"
#include "platform/processes.h"
#include "platform/program_dir.h"
#include "platform/shell.h"
#include "platform/qt/toolkit_qt.h"
#include "text/encoding.h"

namespace {

// The program's own executable file name, as the process list shows it.
std::string OwnExecutableName() {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string first;
  std::getline(cmdline, first, '\0');
  const size_t cut = first.find_last_of("/\\");
  return talvane::Utf8ToGbk(cut == std::string::npos ? first : first.substr(cut + 1));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace talvane;
  // Workers are never joined, so the state lives until the process itself ends.
  auto* app = new AppState;
  app->ProgramDir = FindProgramDir();
  app->settings = LoadSettings(app->ProgramDir);
  BeginOpeningHeroTable(*app);
  std::unique_ptr<Toolkit> toolkit = CreateQtToolkit(argc, argv);

  app->executableName = OwnExecutableName();
  AppServices& s = app->services;
  s.ui = toolkit.get();
  s.httpGet = [](const std::string& url) { return HttpGetBytes(url).value_or(std::string()); };
  s.listProcesses = [] { return ListProcesses(); };
  s.findGameRoot = [](std::string_view programDir) { return FindGameRootFolder(programDir); };
  s.openInBrowser = [](std::string_view address) { return OpenInBrowser(address); };
  s.openWithShell = [](std::string_view path) { return OpenWithShell(path); };
  s.endProcess = [](int code) {
    std::fflush(nullptr);
    std::_Exit(code);
  };
  s.startWorker = [](std::function<void()> work) { std::thread(std::move(work)).detach(); };

  BuildMainWindow(*app);
  const Rect screen = toolkit->ScreenRect();
  toolkit->MoveWindow(app->main.window, screen.x + (screen.width - kMainWindowWidth) / 2,
                      screen.y + (screen.height - kMainWindowHeight) / 2);
  toolkit->ShowWindow(app->main.window, true);
  if (!StartupSequence(*app)) return 0;
  const int code = toolkit->Run();
  // Workers may still hold the state: end here rather than unwind under them.
  std::fflush(nullptr);
  std::_Exit(code);
}
