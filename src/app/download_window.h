#pragma once
// The download window: brings the pack of the program's DownloadJob into the game and says how it
// went. A present file is installed at once; otherwise a worker resolves the pack's address,
// downloads it with a progress bar and status line, tests the file and installs it. The window
// cannot be closed before the job has ended, and never closes by itself.

#include <atomic>
#include <chrono>
#include <memory>
#include <stop_token>

#include "app/app_state.h"
#include "packs/pack_install.h"

namespace talvane {

// What the window and its worker share; it outlives whichever of them ends last.
struct DownloadWindowState {
  ControlId window = kNoControl;
  ControlId heading = kNoControl;      // 透明标签1
  ControlId hint = kNoControl;         // 透明标签3
  ControlId bar = kNoControl;          // 进度条EX1
  ControlId status = kNoControl;       // 透明标签2
  ControlId manual = kNoControl;       // 超级按钮EX1
  ControlId closeButton = kNoControl;  // 按钮EX3
  ControlId retry = kNoControl;        // 重试: shown once a download has failed
  // Both set on the UI thread, once the job's end has been shown there.
  std::atomic<bool> finished{false};   // the window may be closed
  std::atomic<bool> heroReset{false};  // the install put a hero back to its default skin
};

// Opens the window modally over the main window for app.job; returns once it has been closed.
void OpenDownloadWindow(AppState& app);

// The window with its controls and handlers, hidden, before its job begins.
std::shared_ptr<DownloadWindowState> CreateDownloadWindow(AppState& app);

// The pause between the end of a download and the test of its file.
inline constexpr std::chrono::milliseconds kSettleAfterDownload{2000};

// The worker's part: the install of `job`, its progress and then its result handed to the UI
// thread, where ShowInstallEnd shows them in the window.
void DownloadWorker(AppState& app, const std::shared_ptr<DownloadWindowState>& window, const DownloadJob& job,
                    std::stop_token stop, std::chrono::milliseconds settle = kSettleAfterDownload);

// On the UI thread: the end of the job in the window (the status line, the retry button and the
// failure messages); the window may be closed once they have been answered.
void ShowInstallEnd(AppState& app, DownloadWindowState& window, const InstallResult& result);

// What the window says of a failed install (GBK): the cause where it is known, else the message
// for a download that failed without one.
std::string InstallFailureText(const InstallResult& result);

// The bar and the status line after a chunk: "1.5MB/3MB    已下载：50%".
void ShowDownloadProgress(Toolkit& ui, const DownloadWindowState& window, std::int64_t total, std::int64_t received);

// The manual download button: the product site's download page for the pack, in the browser.
void ManualDownload(AppState& app);

// The close button: closes a finished window, else asks to wait.
void CloseDownloadWindow(AppState& app, DownloadWindowState& window);

}  // namespace talvane
