#include "app/startup.h"

#include "app/hero_page.h"
#include "app/navigation.h"
#include "app/settings_window.h"
#include "app/side_windows.h"
#include "game/game_watcher.h"
#include "game/mount_list.h"
#include "journal/journal.h"
#include "platform/files.h"
#include "platform/log.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {

bool IsAlreadyRunning(std::string_view exeName, const std::vector<ProcessRecord>& processes, std::string_view user) {
  int count = 0;
  for (const ProcessRecord& p : processes) {
    if (OwnedBy(p, user) && SameText(p.exeName, exeName) == 0) ++count;
  }
  return count > 1;
}

bool EndIfAlreadyRunning(AppState& app) {
  const InstanceClaim claim = app.services.claimInstance ? app.services.claimInstance() : InstanceClaim::NoSessionName;
  if (claim == InstanceClaim::Only) return false;
  if (claim == InstanceClaim::NoSessionName &&
      !IsAlreadyRunning(app.executableName, app.services.listProcesses(), app.services.currentUser)) {
    return false;
  }
  LogLine("startup: another copy of " + GbkToUtf8(app.executableName) + " runs for this user; this one ends");
  app.ui().ShowMessage(GBK("Pentrel已经打开！"), GBK("提示"), MessageBoxKind::Ok, kNoControl);
  // The early opening of the hero table may still be reading cc.edb: the process ends after it.
  if (app.heroTableOpening.valid()) app.heroTableOpening.wait();
  app.services.endProcess(0);
  return true;
}

void LoadRemoteConfiguration(AppState& app) {
  Toolkit& ui = app.ui();
  const RemotePage page = FetchRemotePage(app.settings.remotePage, app.services.PageFetch());
  app.config = CutRemoteConfig(page.text);
  if (page.state != RemotePageState::Had) {
    // Without the page nothing is known of versions or editions: nothing is asked, and the edition
    // line says once, quietly, that the publisher could not be reached.
    LogLine("remote: the publisher's page could not be had: " + page.problem);
    ui.SetText(app.main.editionLabel, PageNotHadNote());
    return;
  }
  if (app.config.ConfigSection.empty()) {
    LogLine("remote: the configuration page " + app.settings.remotePage + " holds no configuration document");
  }
  LogExtraSkinNamesLeftOut(app.config.ConfigSection);
  if (NeedsVersionQuestion(app.config)) {
    const MessageAnswer answer =
        ui.ShowMessage(VersionQuestionText(app.config), GBK("询问"), MessageBoxKind::YesNo, app.main.window);
    if (answer == MessageAnswer::Yes && app.services.openInBrowser) app.services.openInBrowser(app.settings.updatePage);
  }
  ui.SetText(app.main.editionLabel,
             JoinText(EditionTextFor(app.config.ConfigSection, app.executableName), app.config.LatestVersionLabel));
  if (!app.config.StartupWarning.empty()) {
    ui.ShowMessage(app.config.StartupWarning, GBK("警告"), MessageBoxKind::Ok, app.main.window);
  }
}

void BeginOpeningHeroTable(AppState& app) {
  app.heroTableOpening = std::async(std::launch::async, [&app] {
    DeferredMessageBoxes boxes;
    // Without its settings there is no password for the table: the player hears of the settings
    // file, not of a damaged cc.edb.
    if (!app.settings.problem.empty()) {
      LogLine("settings: " + app.settings.problem);
      boxes.ShowOk(
          JoinText(GBK("设置文件talvane.ini有误，英雄资料无法打开：\r\n\r\n"), Utf8ToGbk(app.settings.problem)),
          HeroDatabaseDamagedTitle());
      return boxes.shown;
    }
    if (!app.heroes.Open(HeroDatabasePath(app.ProgramDir), app.settings.heroDbPassword, boxes)) {
      LogLine("heroes: " + app.heroes.OpenFailure());
    }
    return boxes.shown;
  });
}

bool StartupSequence(AppState& app) {
  Toolkit& ui = app.ui();
  app.GameSeenCount = 0;
  // A second copy was refused before the window was made (EndIfAlreadyRunning).

  ui.SetFocus(app.main.heroGrid);
  LoadRemoteConfiguration(app);
  // The questions and the settings window wait for the player; the window may have been closed
  // meanwhile, and then the shutdown has run and nothing more is to be started.
  if (app.shutDown) return false;

  const GameRootFound found = app.services.findGameRoot(app.ProgramDir);
  if (!found.problem.empty()) LogLine("game: " + found.problem);
  for (const std::string& file : found.passedOverFiles) LogLine("game: " + file);
  for (const PassedOver& passed : found.passedOver) LogLine("game: " + PassedOverReason(passed, GbkToUtf8));
  if (!found.folder.empty()) app.GameRoot.Set(found.folder);
  // The settings window says why a folder that was found is not used.
  if (app.GameRoot.Get().empty()) OpenSettingsWindow(app);
  if (app.shutDown) return false;

  ui.SetCurrentPage(app.main.tab, 3);
  ui.SetTop(app.main.marker, 205);

  if (app.heroTableOpening.valid()) {
    for (const auto& [text, title] : app.heroTableOpening.get()) {
      ui.ShowMessage(text, title, MessageBoxKind::Ok, app.main.window);
    }
  } else {
    ToolkitMessageBoxes boxes(ui, app.main.window);
    app.heroes.Open(HeroDatabasePath(app.ProgramDir), app.settings.heroDbPassword, boxes);
  }
  // A termination signal may have ended the program while a message waited.
  if (app.shutDown) return false;

  ui.AddMenuItem(app.MainMenu, 1, GBK("游戏设置"));
  ui.AddMenuItem(app.MainMenu, 2, GBK("官方网站"));
  ui.AddMenuItem(app.MainMenu, 3, GBK("撤销"));
  ui.AddMenuItem(app.MainMenu, 4, GBK("故障诊断"));

  // The home page is the page the window opens on: it is asked for first, and the rest of the
  // start (the hero grid, hidden on its own page, the game folder, the news) follows once the
  // window's loop has sent that request.
  CreateHomePanel(app);
  ui.RunOnUiThread([&app] { FinishStartup(app); });
  return true;
}

void FillHeroGridOnce(AppState& app) {
  if (app.HeroGridFilled || app.shutDown) return;
  app.HeroGridFilled = true;
  FillAllHeroes(app);
}

void FinishStartup(AppState& app) {
  // The window may have been closed before the loop came to this.
  if (app.shutDown) return;
  Toolkit& ui = app.ui();
  ui.SetColor(app.main.marker, Rgba{255, 128, 0, 255});

  PrepareModFolder(app.GameRoot.Get());
  app.gameFolderSetUp = true;

  app.workers.Start("StartupTask", [&app](std::stop_token stop) { StartupTask(app, stop); });

  // The hero grid, on a page of its own under the home page, and the news window, with a browser
  // of its own, follow the home page once it has come (or failed), rather than hold up the page
  // the window opens on; the grid comes sooner when the player opens its page.
  if (!app.config.NewsText.empty()) app.NewsAddress = app.config.NewsText;
  ui.SetHandler(app.HomeBrowser, [&app](const Event& e) {
    if (e.kind != EventKind::PageLoaded || app.shutDown) return;
    FillHeroGridOnce(app);
    if (!app.NewsAddress.empty() && app.NewsWindow == kNoControl) CreateNewsWindow(app);
  });
  FillWeeklyFree(app);
}

void PrepareModFolder(const Path& gameRoot) {
  // Without a game folder there is no ModFolder to make: the paths would be bare suffixes.
  if (gameRoot.empty()) return;
  const Path modFolder = ModFolderPath(gameRoot);
  if (!IsDirectory(modFolder)) {
    const Status made = CreateDirectory(modFolder);
    LogLine(made ? JoinText("startup: made the folder ", modFolder.Shown()) : JoinText("startup: ", made.reason()));
    SetFileAttributes(modFolder, true, false);
  }
  RemoveGameFolderLeftovers(gameRoot);
}

void PutBaseSkinInPlace(const AppState& app, const Path& gameRoot) {
  if (gameRoot.empty()) return;
  const Path he1 = ModFolderPath(gameRoot) / "he1.zip";
  if (FileExists(he1)) return;
  const JournalAction action("window: start-up, the custom base pack");
  JournalPackComing(he1, "Logz\\he1.zip: copied from he\\s.zip");
  const Status copied = CopyFileReplacing(Path(app.ProgramDir) / "he\\s.zip", he1);
  JournalSettle(he1);
  LogLine(copied ? JoinText("startup: put the custom base pack at ", he1.Shown())
                 : JoinText("startup: ", copied.reason()));
}

void StartupTask(AppState& app, const std::stop_token& stop) {
  const Path gameRoot = app.GameRoot.Get();
  PutBaseSkinInPlace(app, gameRoot);
  // Stopped before the restore, the program's lines stay in the stash for the next start.
  if (stop.stop_requested()) return;
  // The packs stay parked when the lists cannot be rewritten; the next start tries again.
  {
    const JournalAction action("window: start-up");
    if (Status restored = RestoreModLines(gameRoot); !restored) LogLine("startup: " + restored.reason());
  }
  if (stop.stop_requested()) return;
  const Path programDir = app.ProgramDir;
  for (const char* name : {"x", "d", "t", "wke.dll"}) {
    const Path path = programDir / name;
    if (FileExists(path)) SetFileAttributes(path, true, true);
  }
  if (stop.stop_requested()) return;
  const std::string mode = ApplyButtonModeOf(app.config.ControlBlock);
  app.ApplyButtonMode.Set(mode);
  app.PackSwitch.Set(PackSwitchOf(app.config.ControlBlock));
  const bool applies = SameText(mode, "1") == 0 || SameText(mode, "2") == 0;
  app.ui().RunOnUiThread([&app, caption = applies ? GBK("应用皮肤") : GBK("购买皮肤")] {
    app.ui().SetText(app.main.applyButton, caption);
  });
}

void ShutdownSequence(AppState& app) {
  if (app.shutDown) return;
  app.shutDown = true;
  if (app.NewsWindow != kNoControl && app.ui().WindowExists(app.NewsWindow)) app.ui().DestroyWindow(app.NewsWindow);
  // The workers end before the withdrawal: a StartupTask still restoring, or a worker about to add
  // a line, would otherwise leave a line in MountList after the program has gone.
  // Workers still running at the deadline do not hold the shutdown back: the lines are withdrawn
  // and the table closed all the same, and the program entry then ends the process without
  // freeing the state they may still hold.
  app.workers.Close();
  app.workersLeftRunning = app.workers.JoinAll(kShutdownWait);
  if (Status withdrawn = WithdrawModLines(app.GameRoot.Get()); !withdrawn) {
    LogLine("shutdown: the program's lines stay in the package list: " + withdrawn.reason());
  }
  // Closed at the start-up's questions, the early opening may still be under way.
  if (app.heroTableOpening.valid()) app.heroTableOpening.wait();
  // FIXME: a worker left running while it holds the hero cursor keeps this close waiting; the
  // table has no close with a deadline yet.
  app.heroes.Close(HeroDatabasePath(app.ProgramDir));
}

GameFolderChange ChangeGameFolder(AppState& app, const std::string& folder) {
  const std::string old = app.GameRoot.Get();
  if (!app.gameFolderSetUp) {
    // The start has not come to the game folder yet: it sets the chosen one up itself.
    app.GameRoot.Set(folder);
    return {};
  }
  if (old == folder) return {};
  // These workers write the old folder's lists, or end the program after withdrawing from them:
  // the change waits until they are done, so that no line of the program's is left behind there.
  for (const char* writer : kGameFolderWriters) {
    if (app.workers.Running(writer) > 0) {
      LogLine(std::string("settings: the game folder stays as it is while ") + writer + " runs");
      return {GameFolderChange::Busy, writer};
    }
  }
  // As a close does: the program's lines leave the old folder's list and wait in its stash. When
  // they cannot, the change is refused: the game there would go on mounting the program's packs
  // after the program has gone, with nothing left to withdraw them.
  if (Status withdrawn = WithdrawModLines(old); !withdrawn) {
    LogLine("settings: the game folder stays " + GbkToUtf8(old) + ": " + withdrawn.reason());
    return {GameFolderChange::NotWithdrawn, withdrawn.reason()};
  }
  app.GameRoot.Set(folder);
  LogLine("settings: the game folder is now " + GbkToUtf8(folder) + (old.empty() ? "" : ", was " + GbkToUtf8(old)));
  // What the start does for its folder: ModFolder, the base skin, the program's lines back.
  PrepareModFolder(folder);
  PutBaseSkinInPlace(app, folder);
  if (Status restored = RestoreModLines(folder); !restored) LogLine("settings: " + restored.reason());
  return {};
}

namespace {

// The end a close answered with Yes makes: the main window's destruction runs the shutdown.
void CloseMainWindow(AppState& app) {
  Toolkit& ui = app.ui();
  if (app.NewsWindow != kNoControl && ui.WindowExists(app.NewsWindow)) ui.DestroyWindow(app.NewsWindow);
  // The hero table closes in the shutdown, once the workers that may read it have been joined.
  ui.DestroyWindow(app.main.window);
}

}  // namespace

void CloseButtonClicked(AppState& app) {
  Toolkit& ui = app.ui();
  const MessageAnswer answer =
      ui.ShowMessage(GBK("提示：关闭挂载器后换肤功能失效！\r\n\r\n是 = 关闭软件\r\n\r\n否 = 软件最小化"),
                     GBK("是否关闭软件"), MessageBoxKind::YesNoQuestion, app.main.window);
  // A signal may have ended the program while the question waited.
  if (app.shutDown) return;
  if (answer != MessageAnswer::Yes) {
    ui.MinimizeWindow(app.main.window);
    return;
  }
  CloseMainWindow(app);
}

void TerminationRequested(AppState& app) {
  if (app.shutDown) return;
  LogLine("shutdown: ended by a termination signal");
  CloseMainWindow(app);
}

void MainWindowDestroying(AppState& app) {
  // First: what a worker hands over while the shutdown joins it is dropped, as the window it
  // would show in is going.
  app.ui().Quit();
  ShutdownSequence(app);
}

void MainWindowMoved(AppState& app) {
  PlacePanel(app, app.HomePanel);
  if (app.BoardPanel != kNoControl && app.ui().WindowExists(app.BoardPanel)) PlacePanel(app, app.BoardPanel);
}

void WatchTimerTick(AppState& app) {
  // The tick waits for Wine's answer about this moment (up to the helper's limit), so it runs on a
  // worker and the window goes on meanwhile. One tick at a time: a timer tick that comes while the
  // last one still runs starts none.
  if (app.watchTickRunning.exchange(true)) return;
  const WorkerId started = app.workers.Start("GameWatcher", [&app](std::stop_token stop) {
    auto find = [&app, &stop] {
      return app.services.findMatchClient ? app.services.findMatchClient(stop) : FindMatchClient(stop);
    };
    GameWatcherTick(
        app.GameSeenCount, app.GameRoot.Get(), app.PackSwitch.Get(), [&app] { app.services.endProcess(0); }, find);
    app.watchTickRunning.store(false);
  });
  if (started == kNoWorker) app.watchTickRunning.store(false);
}

}  // namespace talvane
