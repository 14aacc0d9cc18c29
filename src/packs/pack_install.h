#pragma once
// Installing a listed pack: what the click hands on (DownloadJob), and the one install path that
// the download window and talvane-cli both run: find the real address, download into ModFolder,
// test the file, name it in MountList, and put back the hero of the latest custom hero skin.

#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/result.h"
#include "heroes/hero_table.h"
#include "net/download.h"
#include "platform/path.h"
#include "remote/catalogue.h"

namespace talvane {

// One install, from the click to the window. At most one exists at a time.
struct DownloadJob {
  bool alreadyPresent = false;  // the pack file exists: it is installed without a download
  std::string packUrl;          // a direct ".zip" link or a file host's page
  Path targetPath;              // where the download goes; set only when the file is not present
  Path gameRootAtClick;         // the game folder when the pack was clicked
  std::string fileName;         // <filePrefix><n>.zip
  std::string kindPrefix;       // the kind's filePrefix
  // The hero of the latest custom hero skin whose install was confirmed in this run (empty before
  // the first); installs of the other kinds keep it.
  std::string heroKey;
};

// The question a click on a pack of the kind asks (GBK, title "询问").
const std::string& InstallQuestion(const ResourceKind& kind);

// The job for record n of a kind, as a confirmed click fills it: `previous` is the job before, whose
// heroKey the kinds without hero keep.
DownloadJob MakeDownloadJob(const ResourceKind& kind, int n, std::string_view record, const Path& gameRoot,
                            const DownloadJob& previous);

// Makes sure the first custom hero skin is there: ModFolder exists (hidden), and when it holds no
// he1.zip, ProgramDir\he\s.zip is copied in as he1.zip (nothing happens when that is missing).
void EnsureCustomBase(const Path& gameRoot, const Path& programDir);

// What installing the job's file changes: ModFolder made when missing, the pack named in MountList
// in the place of the kind's previous pack, and the custom skin's hero reset. `mounted` tells
// whether MountList could be written, `heroWritten` whether the hero's reset could.
struct FinishedInstall {
  Status mounted;
  bool heroReset = false;  // the hero grid needs a redraw
  Status heroWritten;
};
FinishedInstall FinishInstall(const DownloadJob& job, HeroTable& heroes, std::string_view programDir);

// The hero whose key is `heroKey` (the first record whose "英文名" is that text) goes back to skin 1
// when a skin above 1 is applied: AppliedSkin 1, "编好" 0, and "1" in pz.ini (RecordHeroSkin). True
// when it changed; the reason when the table or pz.ini refused (see RecordHeroSkin).
Result<bool> ResetHeroAfterInstall(std::string_view heroKey, HeroTable& heroes, std::string_view programDir);

enum class InstallOutcome {
  Installed,
  DownloadFailed,  // no page, no connection, an error answer, a broken transfer: "资源下载失败,重启软件即可！"
  Rejected,        // the file was too small or no zip, and was deleted: "资源下载失败,请重启本软件！"
  Stopped,         // the program asked the install to stop; nothing is shown
};

struct InstallSteps {
  DownloadProgress progress;  // after every chunk, on the installing thread
  std::stop_token stop;
  // The pause between the end of the download and the file's test.
  std::chrono::milliseconds settle{0};
};

struct InstallResult {
  InstallOutcome outcome = InstallOutcome::DownloadFailed;
  std::string downloadLink;  // the address downloaded; empty when none was tried
  FinishedInstall finished;  // when installed
  std::string reason;        // why it failed, for the log and the terminal
  // Once installed from a download: the publisher's file for this record changed since it was
  // last installed (another SHA-256 from the same pack URL). Told, never a failure.
  bool publisherFileChanged = false;
};

// What an install's result line adds when the publisher's file changed (UTF-8, and GBK for the window).
extern const std::string_view kPublisherFileChanged;
const std::string& PublisherFileChangedNotice();

// Installs the job: a present file at once; otherwise the pack URL is resolved, downloaded to the
// target, tested, and then installed, and its size and SHA-256, summed as it streamed, are
// recorded (packs/pack_records.h; a record that cannot be written is logged, never a failure). The
// messages for each outcome are the caller's.
InstallResult RunInstall(const DownloadJob& job, HeroTable& heroes, std::string_view programDir,
                         const InstallSteps& steps);

// The message of a failed outcome (GBK); the empty text for Installed and Stopped.
const std::string& InstallFailureMessage(InstallOutcome outcome);

}  // namespace talvane
