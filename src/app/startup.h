#pragma once
// Start-up and shutdown: the sequence that runs once MainWindow exists, the background start-up
// task, the ways the program ends, and the title-bar handlers.

#include <chrono>
#include <stop_token>
#include <string_view>
#include <vector>

#include "app/app_state.h"

namespace talvane {

// How long the shutdown waits for the workers to end once it has asked them to stop.
inline constexpr std::chrono::milliseconds kShutdownWait{5000};

// Starts opening the hero table on a worker, so that its key derivation overlaps the making of
// the window; StartupSequence waits for it where the table is needed and shows what it had to say.
void BeginOpeningHeroTable(AppState& app);

// Runs on the UI thread once MainWindow is shown. False when the program is to end at once: a
// second copy, in which case nothing has been touched, or a window closed while the start-up
// waited on the player, in which case the shutdown has run and nothing more is started.
bool StartupSequence(AppState& app);

// The worker part of start-up: the base custom skin, the program's lines back into MountList, the
// picture folders hidden, the two remote switches and the apply button's caption. A stop is seen
// between those steps; stopped before the restore, the lines stay in MountStash.
void StartupTask(AppState& app, const std::stop_token& stop);

// Whenever MainWindow is about to be destroyed (once; later calls do nothing): the news window
// goes, every worker is asked to stop and joined within kShutdownWait (those left are named in
// workersLeftRunning), then the program's lines wait in MountStash for the next start and the
// hero table closes.
void ShutdownSequence(AppState& app);

// True when more than one running process has this executable file name (exact bytes).
bool IsAlreadyRunning(std::string_view exeName, const std::vector<ProcessRecord>& processes);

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
