#pragma once
// Start-up and shutdown: the sequence that runs once MainWindow exists, the background start-up
// task, the ways the program ends, and the title-bar handlers.

#include <chrono>
#include <stop_token>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "platform/path.h"

namespace talvane {

// How long the shutdown waits for the workers to end once it has asked them to stop.
inline constexpr std::chrono::milliseconds kShutdownWait{5000};

// Starts opening the hero table on a worker, so that its key derivation overlaps the making of
// the window; StartupSequence waits for it where the table is needed and shows what it had to say.
void BeginOpeningHeroTable(AppState& app);

// The single-instance check, made before any window exists: when another copy holds the session's
// claim (services.claimInstance), or, where the system keeps none, another process of the same
// user runs this executable, the box "Pentrel已经打开！" stands alone, owned by no window, and the
// process ends (endProcess(0)) with nothing touched. True when it ended (or, where a test stands in
// for endProcess, would have).
bool EndIfAlreadyRunning(AppState& app);

// Runs on the UI thread once MainWindow is shown. False when the program is to end at once: a
// window closed while the start-up waited on the player, in which case the shutdown has run and
// nothing more is started.
bool StartupSequence(AppState& app);

// The start's second half, which StartupSequence posts to the UI thread behind the home page's
// request: the game folder set up, the start-up worker and the weekly free heroes; the hero grid
// and the news window follow the home page's load. Nothing when the program has shut down meanwhile.
void FinishStartup(AppState& app);

// The start's fill of the hero grid, once: when the home page has come, or sooner when the
// player opens the grid's page.
void FillHeroGridOnce(AppState& app);

// The worker part of start-up: the base custom skin, the program's lines back into MountList, the
// picture folders hidden, the two remote switches, and the apply button's caption handed to the UI
// thread. A stop is seen between those steps; stopped before the restore, the lines stay in
// MountStash.
void StartupTask(AppState& app, const std::stop_token& stop);

// Whenever MainWindow is about to be destroyed (once; later calls do nothing): the news window
// goes, every worker is asked to stop and joined within kShutdownWait (those left are named in
// workersLeftRunning), then the program's lines wait in MountStash for the next start and the
// hero table closes.
void ShutdownSequence(AppState& app);

// What the start does for a game folder before StartupTask: ModFolder made and hidden when it is
// missing, and what a killed run left in the game folder removed. Nothing for an empty folder.
void PrepareModFolder(const Path& gameRoot);
// The base custom skin: ProgramDir\he\s.zip copied to ModFolder\he1.zip when that is missing.
void PutBaseSkinInPlace(const AppState& app, const Path& gameRoot);

// The workers that write a game folder's lists (or, the watcher, end the program after
// withdrawing from them): while one runs, the game folder is not changed.
inline constexpr const char* kGameFolderWriters[] = {"StartupTask", "DownloadWorker", "ImportWorker",
                                                     "ClearSkinsWorker", "GameWatcher"};

struct GameFolderChange {
  enum Outcome { Changed, Busy, NotWithdrawn };
  Outcome outcome = Changed;
  std::string reason;  // Busy: the worker's name; NotWithdrawn: why (English)
  explicit operator bool() const { return outcome == Changed; }
};

// Makes `folder` the game folder while the program runs. Before the start has set its folder up,
// the folder is simply taken (the start goes on with it). After, the program's lines first leave
// the old folder's MountList for its MountStash, as a close does; then the new folder is set and
// set up as the start would (ModFolder, he1.zip, the stashed lines back). The change does not
// happen while a worker of kGameFolderWriters runs, nor when the withdrawal fails (the old
// folder's list would keep the program's lines for good); the old folder then stays in use.
[[nodiscard]] GameFolderChange ChangeGameFolder(AppState& app, const std::string& folder);

// True when more than one running process of `user` has this executable file name (exact bytes);
// the calling process is one of them. Other users' processes do not count.
bool IsAlreadyRunning(std::string_view exeName, const std::vector<ProcessRecord>& processes, std::string_view user);

// Loads the remote configuration and shows what it asks at start: the version question, the
// edition line and the start-up warning.
void LoadRemoteConfiguration(AppState& app);

void CloseButtonClicked(AppState& app);
// A termination signal (logout, shutdown, `kill`, Ctrl+C, a closed terminal): the program ends as a
// close answered with Yes does, without the question. A signal once the shutdown has begun, or
// while it runs, changes nothing.
void TerminationRequested(AppState& app);
// Quits the toolkit, then runs ShutdownSequence.
void MainWindowDestroying(AppState& app);
void MainWindowMoved(AppState& app);
// The timer 时钟1: starts the game watcher's tick on a worker, unless the last tick still runs.
void WatchTimerTick(AppState& app);

}  // namespace talvane
