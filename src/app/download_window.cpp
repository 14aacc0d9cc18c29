#include "app/download_window.h"

#include <chrono>

#include "app/main_window.h"
#include "journal/journal.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

// Progress shows at most this often; each chunk of a fast download would otherwise cost the UI
// thread a repaint, and the download its wait.
constexpr std::chrono::milliseconds kProgressPeriod{50};

const std::string& InstalledText() { return GBK("安装完成，请进入游戏体验！"); }

// Hands a download's progress to the UI thread no more often than kProgressPeriod, and always its
// last state.
class ProgressThrottle {
 public:
  ProgressThrottle(Toolkit& ui, std::shared_ptr<DownloadWindowState> window) : ui_(ui), window_(std::move(window)) {}

  void Update(std::int64_t total, std::int64_t received) {
    total_ = total;
    received_ = received;
    const auto now = std::chrono::steady_clock::now();
    const bool complete = total > 0 && received >= total;
    if (!shownOnce_ || complete || now - lastShown_ >= kProgressPeriod) {
      Show();
      lastShown_ = now;
    } else {
      pending_ = true;
    }
  }

  // Shows the last update if it has not been shown yet.
  void Flush() {
    if (pending_) Show();
  }

 private:
  void Show() {
    ui_.RunOnUiThread([&ui = ui_, window = window_, total = total_, received = received_] {
      ShowDownloadProgress(ui, *window, total, received);
    });
    shownOnce_ = true;
    pending_ = false;
  }

  Toolkit& ui_;
  const std::shared_ptr<DownloadWindowState> window_;
  std::int64_t total_ = 0, received_ = 0;
  bool shownOnce_ = false, pending_ = false;
  std::chrono::steady_clock::time_point lastShown_;
};

// The hero whose skin an install put back no longer wears the badge in the grid.
void DropHeroBadge(AppState& app, std::string_view heroKey) {
  if (!app.HeroGridShowsBadges) return;
  const int record = [&] {
    HeroCursor cursor = app.heroes.Lock();
    const int count = cursor.RecordCount();
    for (int i = 1; i <= count; ++i) {
      cursor.GoTo(i);
      if (SameText(cursor.ReadText(kHeroKey), heroKey) == 0) return i;
    }
    return 0;
  }();
  for (size_t i = 0; i < app.HeroGridRecords.size(); ++i) {
    if (app.HeroGridRecords[i] == record) app.ui().ClearCellPicture(app.main.heroGrid, static_cast<int>(i) + 1, 4);
  }
  app.ui().Redraw(app.main.heroGrid);
}

}  // namespace

void ShowDownloadProgress(Toolkit& ui, const DownloadWindowState& window, std::int64_t total, std::int64_t received) {
  ui.SetProgress(window.bar, DownloadPercent(total, received));
  ui.SetText(window.status, DownloadProgressText(total, received));
}

std::string InstallFailureText(const InstallResult& result) {
  if (result.outcome == InstallOutcome::Installed && !result.finished.mounted) {
    return JoinText(GBK("资源已下载，但无法写入游戏的资源列表：\r\n\r\n"), Utf8ToGbk(result.finished.mounted.reason()));
  }
  if (result.reason.empty()) return InstallFailureMessage(result.outcome);
  return JoinText(GBK("资源下载失败：\r\n\r\n"), Utf8ToGbk(result.reason));
}

void DownloadWorker(AppState& app, const std::shared_ptr<DownloadWindowState>& window, const DownloadJob& job,
                    std::stop_token stop, std::chrono::milliseconds settle) {
  ProgressThrottle progress(app.ui(), window);
  InstallSteps steps;
  steps.progress = [&progress](std::int64_t total, std::int64_t received) { progress.Update(total, received); };
  steps.stop = stop;
  steps.settle = settle;
  const JournalAction action("window: 下载窗口 install");
  const InstallResult result = RunInstall(job, app.heroes, app.ProgramDir, steps);
  progress.Flush();
  app.ui().RunOnUiThread([&app, window, result] { ShowInstallEnd(app, *window, result); });
}

void ShowInstallEnd(AppState& app, DownloadWindowState& window, const InstallResult& result) {
  Toolkit& ui = app.ui();
  switch (result.outcome) {
    case InstallOutcome::Installed:
      window.heroReset = result.finished.heroReset;
      if (!result.finished.mounted) {
        // The pack is on disk, but the game does not mount it: no success to tell.
        ui.SetText(window.status, GBK("安装失败"));
        ui.ShowMessage(InstallFailureText(result), "", MessageBoxKind::Ok, window.window);
        break;
      }
      // A publisher's file that changed under the same record is told on the status line; the
      // install itself went well.
      ui.SetText(window.status, result.publisherFileChanged ? JoinText(InstalledText(), PublisherFileChangedNotice())
                                                            : InstalledText());
      if (!result.finished.heroWritten) {
        ui.ShowMessage(JoinText(GBK("资源已安装，但英雄的皮肤未能恢复为默认：\r\n\r\n"),
                                Utf8ToGbk(result.finished.heroWritten.reason())),
                       "", MessageBoxKind::Ok, window.window);
      }
      break;
    case InstallOutcome::DownloadFailed:
    case InstallOutcome::Rejected:
      // The window stays on the failure, with a second try at hand.
      ui.SetText(window.status, GBK("下载失败，可点击“重试”再次下载"));
      ui.SetVisible(window.retry, true);
      ui.ShowMessage(InstallFailureText(result), "", MessageBoxKind::Ok, window.window);
      break;
    case InstallOutcome::Stopped:
      break;
  }
  window.finished = true;
}

namespace {

// The download of `job` on a worker; the close button refuses until it has ended.
void StartDownload(AppState& app, const std::shared_ptr<DownloadWindowState>& state, const DownloadJob& job) {
  Toolkit& ui = app.ui();
  state->finished = false;
  ui.SetVisible(state->retry, false);
  ui.SetProgress(state->bar, 0);
  ui.SetText(state->status, GBK("正在下载资源"));
  const WorkerId started = app.workers.Start(
      "DownloadWorker", [&app, state, job](std::stop_token stop) { DownloadWorker(app, state, job, stop); });
  if (started == kNoWorker) state->finished = true;  // the program is closing
}

}  // namespace

void ManualDownload(AppState& app) {
  const std::string id = TextRightOf(app.job.packUrl, "369259501");
  if (app.services.openInBrowser) app.services.openInBrowser(JoinText(app.config.SiteBase, "vip/download.php?d=", id));
}

void CloseDownloadWindow(AppState& app, DownloadWindowState& window) {
  if (window.finished) {
    app.ui().CloseModal(window.window);
    return;
  }
  app.ui().ShowMessage(GBK("请等待资源下载完毕，再进行操作！"), GBK("提示"), MessageBoxKind::Ok, window.window);
}

std::shared_ptr<DownloadWindowState> CreateDownloadWindow(AppState& app) {
  Toolkit& ui = app.ui();
  auto state = std::make_shared<DownloadWindowState>();
  DownloadWindowState& s = *state;
  // No caption text and no task bar entry of its own: it belongs to the main window.
  WindowSpec layout = OwnedWindowSpec(app, "DownloadWindow", "", 534, 154);
  layout.taskbarEntry = false;
  s.window = ui.CreateWindow(layout);
  auto make = [&](const char* name, ControlKind kind, Rect rect, std::string text) {
    return ui.CreateControl({name, kind, s.window, -1, rect, std::move(text), 0});
  };
  s.heading = make("透明标签1", ControlKind::Label, {16, 8, 88, 32}, GBK("安装资源"));
  s.hint =
      make("透明标签3", ControlKind::Label, {184, 40, 344, 24}, GBK("提示:如果无法自动下载资源,请点击“手动下载安装”"));
  s.bar = make("进度条EX1", ControlKind::ProgressBar, {8, 70, 518, 26}, "");
  s.status = make("透明标签2", ControlKind::Label, {32, 112, 370, 24}, GBK("正在下载资源"));
  s.manual = make("超级按钮EX1", ControlKind::Button, {414, 110, 110, 28}, GBK("手动下载安装"));
  s.closeButton = make("按钮EX3", ControlKind::Button, {492, 0, 43, 24}, "x");
  s.retry = make("重试按钮", ControlKind::Button, {300, 110, 100, 28}, GBK("重试"));
  ui.SetVisible(s.retry, false);
  for (ControlId label : {s.heading, s.hint, s.status}) ui.SetTransparent(label, true);
  ui.SetHandler(s.manual, [&app](const Event& e) {
    if (e.kind == EventKind::Clicked) ManualDownload(app);
  });
  // The handler holds the state weakly: the state owns nothing of the window's, and the window's
  // handlers go with it.
  ui.SetHandler(s.closeButton, [&app, weak = std::weak_ptr(state)](const Event& e) {
    if (const auto window = weak.lock(); window && e.kind == EventKind::Clicked) CloseDownloadWindow(app, *window);
  });
  // Esc is the close button; Enter tries a failed download again (the button shows only then).
  ui.SetHandler(s.window, [&app, weak = std::weak_ptr(state)](const Event& e) {
    if (const auto window = weak.lock(); window && e.kind == EventKind::CancelPressed)
      CloseDownloadWindow(app, *window);
  });
  ui.SetDefaultButton(s.window, s.retry);
  return state;
}

void OpenDownloadWindow(AppState& app) {
  Toolkit& ui = app.ui();
  const std::shared_ptr<DownloadWindowState> state = CreateDownloadWindow(app);
  DownloadWindowState& s = *state;

  // The hint and the manual button only for a file host's page.
  const DownloadJob& job = app.job;
  const bool page = !job.packUrl.empty() && FindText(job.packUrl, ".zip") == -1;
  ui.SetVisible(s.hint, page);
  ui.SetVisible(s.manual, page);
  s.finished = false;
  if (job.alreadyPresent) {
    // Nothing to download: the pack is mounted at once, and its end told as a download's is, a list
    // that could not be written as a failure.
    const JournalAction action("window: install a pack already there");
    const InstallResult result = RunInstall(job, app.heroes, app.ProgramDir, {});
    ui.SetProgress(s.bar, 100);
    ShowInstallEnd(app, s, result);
  } else {
    // The address is resolved on the worker too, so that the window stays responsive while a file
    // host's page loads. A failed download may be tried again from the window.
    StartDownload(app, state, job);
    ui.SetHandler(s.retry, [&app, weak = std::weak_ptr(state), job](const Event& e) {
      const auto window = weak.lock();
      if (window && e.kind == EventKind::Clicked && window->finished) StartDownload(app, window, job);
    });
  }
  app.downloadWindow = state;
  ui.RunModal(s.window);
  app.downloadWindow.reset();
  ui.DestroyWindow(s.window);
  if (s.heroReset) DropHeroBadge(app, job.heroKey);
}

}  // namespace talvane
