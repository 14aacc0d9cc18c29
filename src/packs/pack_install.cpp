/*
 * Runs one pack install from a DownloadJob. RunInstall resolves the pack URL, makes sure ModFolder
 * exists, downloads to the target, waits the settle pause and tests the file, deleting it when
 * refused or stopped. FinishInstall then names the pack in MountList and resets the hero, and
 * RecordDownload stores the file's size and digest. A file that is already present goes straight
 * to FinishInstall. Each file write is bracketed for the journal: JournalPackComing before it and
 * JournalSettle after it, and again after each deletion. MakeDownloadJob builds the job from a
 * catalogue record, and EnsureCustomBase seeds he1.zip from the program folder.
 */
#include "packs/pack_install.h"

#include <condition_variable>
#include <mutex>

#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "heroes/hero_fields.h"
#include "heroes/skin_choice.h"
#include "journal/journal.h"
#include "packs/pack_files.h"
#include "packs/pack_records.h"
#include "platform/files.h"
#include "platform/log.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

// Waits `wait`, or less when a stop is requested; false when it was.
bool Pause(std::chrono::milliseconds wait, const std::stop_token& stop) {
  // A zero or negative wait returns at once and only reports whether a stop was already requested.
  if (wait.count() <= 0) return !stop.stop_requested();
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  // The predicate never holds, so wait_for gives false whether the wait ran out or the stop woke
  // it, and the answer rests on stop_requested alone. A 500 ms wait that runs out gives true; one
  // cut short by a stop gives false.
  return !woken.wait_for(lock, stop, wait, [] { return false; }) && !stop.stop_requested();
}

// The link, when given, lets the caller show which address was tried even though the install
// failed.
InstallResult Failed(InstallOutcome outcome, std::string reason, std::string link = {}) {
  InstallResult result;
  result.outcome = outcome;
  result.reason = std::move(reason);
  result.downloadLink = std::move(link);
  return result;
}

// Records the downloaded pack; true when the publisher's file for its record changed since the
// record was last downloaded from the same address.
bool RecordDownload(const DownloadJob& job, const DownloadedFile& file) {
  // RecordPack replaces the pack's record, keyed by game folder and file name. It answers with the
  // digest remembered before for this file name and pack URL, but only when that digest differs
  // from the new one.
  const Result<std::optional<std::string>> before = RecordPack(job.gameRootAtClick, job.fileName, file, job.packUrl);
  // A record that cannot be written is only logged, and the install counts as done.
  if (!before) {
    LogLine(JoinText("packs: cannot record ", job.targetPath.Shown(), ": ", before.reason()));
    return false;
  }
  // No earlier digest, or the same one, leaves nothing to tell.
  if (!before->has_value()) return false;
  LogLine(JoinText("packs: ", job.targetPath.Shown(), " from ", GbkToUtf8(LoggedUrl(job.packUrl)), ": ",
                   kPublisherFileChanged, " (SHA-256 ", **before, " then, ", file.sha256, " now)"));
  return true;
}

}  // namespace

const std::string_view kPublisherFileChanged =
    "the publisher's file for this record has changed since it was last installed";

const std::string& PublisherFileChangedNotice() { return GBK("（发布者的此资源文件自上次安装后已更改）"); }

// Kinds whose section tag is "jiem" get the resource question; every other kind gets the skin
// question.
const std::string& InstallQuestion(const ResourceKind& kind) {
  if (kind.sectionTag == "jiem") return GBK("是否立即安装这个资源？");
  return GBK("是否立即安装此皮肤？");
}

DownloadJob MakeDownloadJob(const ResourceKind& kind, int n, std::string_view record, const Path& gameRoot,
                            const DownloadJob& previous) {
  const CatalogueRecord fields = ParseCatalogueRecord(record, kind);
  DownloadJob job;
  const Path path = PackPath(gameRoot, kind, n);
  // The target is set only for an absent file, and RunInstall never downloads when alreadyPresent
  // is true, so targetPath stays empty in that case.
  job.alreadyPresent = FileExists(path);
  job.packUrl = fields.packUrl;
  if (!job.alreadyPresent) job.targetPath = path;
  job.gameRootAtClick = gameRoot;
  job.fileName = PackFileName(kind, n);
  job.kindPrefix = std::string(kind.filePrefix);
  // Kinds without a hero key carry the previous job's heroKey forward, so installing a pack of
  // another kind still resets the hero of the latest custom hero skin.
  job.heroKey = kind.hasHeroKey ? fields.heroKey : previous.heroKey;
  return job;
}

void EnsureCustomBase(const Path& gameRoot, const Path& programDir) {
  // With no game folder there is nowhere to put the base.
  if (gameRoot.empty()) return;
  if (Status folder = EnsureModFolder(gameRoot); !folder) {
    LogLine("packs: cannot make the package folder: " + folder.reason());
    return;
  }
  const Path first = ModFolderPath(gameRoot) / "he1.zip";
  // An existing he1.zip is left alone, so the copy happens only once per game folder.
  if (FileExists(first)) return;
  const Path base = programDir / "he\\s.zip";
  if (!FileExists(base)) return;
  const JournalAction action("packs: the first custom hero skin");
  // The journal is told before the copy and settled after it, whether or not the copy worked.
  JournalPackComing(first, "Logz\\he1.zip: copied from he\\s.zip");
  const Result<DownloadedFile> copy = CopyPackFile(base, first);
  JournalSettle(first);
  if (!copy) {
    LogLine(JoinText("packs: cannot copy ", base.Shown(), ": ", copy.reason()));
    return;
  }
  // With no address the pack is recorded as a copy, so no source digest is kept for it.
  if (Status recorded = RecordPack(gameRoot, "he1.zip", *copy); !recorded) {
    LogLine(JoinText("packs: cannot record ", first.Shown(), ": ", recorded.reason()));
  }
}

// Every step runs even when an earlier one failed. A failing AddModLine overwrites a failing
// folder status, so `mounted` holds the later failure.
FinishedInstall FinishInstall(const DownloadJob& job, HeroTable& heroes, std::string_view programDir) {
  FinishedInstall finished;
  if (Status folder = EnsureModFolder(job.gameRootAtClick); !folder) finished.mounted = folder;
  // The MountList line goes in under "Logz\" followed by the kind's prefix.
  if (Status added = AddModLine(job.fileName, JoinText("Logz\\", job.kindPrefix), job.gameRootAtClick); !added) {
    finished.mounted = added;
  }
  const Result<bool> reset = ResetHeroAfterInstall(job.heroKey, heroes, programDir);
  if (!reset) {
    LogLine(JoinText("packs: cannot put ", GbkToUtf8(job.heroKey), " back to its default skin: ", reset.reason()));
    finished.heroWritten = reset;
  }
  // A failed reset counts as no reset, so the hero grid is not redrawn.
  finished.heroReset = reset.value_or(false);
  return finished;
}

Result<bool> ResetHeroAfterInstall(std::string_view heroKey, HeroTable& heroes, std::string_view programDir) {
  // An empty key means no custom hero skin has been confirmed yet, so there is nothing to reset.
  if (heroKey.empty()) return false;  // no custom hero skin installed yet in this run
  int record = 0;
  {
    // One positioned sequence: find and read under the one lock.
    HeroCursor cursor = heroes.Lock();
    const int count = cursor.RecordCount();
    // Records are numbered from 1, and the loop stops at the first record whose key matches. The
    // cursor's lock ends with the block, before RecordHeroSkin is handed the table.
    for (int i = 1; i <= count && record == 0; ++i) {
      cursor.GoTo(i);
      if (SameText(cursor.ReadText(kHeroKey), heroKey) == 0) record = i;
    }
    if (record == 0) return false;
    // A skin of 1 or less is already the default, so nothing is written and the answer is false.
    if (cursor.ReadNumber(kAppliedSkin) <= 1) return false;
  }
  if (Status written = RecordHeroSkin(heroes, programDir, record, heroKey, 1); !written) return written.failure();
  return true;
}

InstallResult RunInstall(const DownloadJob& job, HeroTable& heroes, std::string_view programDir,
                         const InstallSteps& steps) {
  // The JournalAction lives for the whole install and groups its journal entries.
  const JournalAction action(JoinText("packs: install ", GbkToUtf8(job.fileName)));
  if (!job.alreadyPresent) {
    const Result<std::string> link = ResolveDownloadLink(job.packUrl);
    // A stop seen right after the resolve ends the install before anything is written.
    if (steps.stop.stop_requested()) return Failed(InstallOutcome::Stopped, "stopped");
    if (!link) return Failed(InstallOutcome::DownloadFailed, link.reason());
    // The download goes straight into ModFolder, so the folder must be there first (a game folder
    // the program has not started on yet has none).
    if (Status folder = EnsureModFolder(job.gameRootAtClick); !folder) {
      return Failed(InstallOutcome::DownloadFailed, folder.reason(), *link);
    }
    // The journal hears of the pack before it arrives; it is settled by what the folder then holds.
    JournalPackComing(job.targetPath, JoinText("Logz\\", GbkToUtf8(job.fileName), ": downloaded"));
    const Result<DownloadedFile> downloaded = DownloadToFile(*link, job.targetPath, steps.progress, steps.stop);
    JournalSettle(job.targetPath);
    // A file that was downloaded but not tested must not stay: the next click would find it present
    // and mount it untested.
    const auto stopped = [&] {
      // Only a successful download left a file to remove. After removing it, the journal is
      // settled again so that it matches the folder.
      if (downloaded) {
        if (Status removed = DeleteFile(job.targetPath); !removed) LogLine("packs: " + removed.reason());
        JournalSettle(job.targetPath);
      }
      return Failed(InstallOutcome::Stopped, "stopped", *link);
    };
    if (steps.stop.stop_requested()) return stopped();
    if (!downloaded) return Failed(InstallOutcome::DownloadFailed, downloaded.reason(), *link);
    // A stop during the settle pause also deletes the downloaded file.
    if (!Pause(steps.settle, steps.stop)) return stopped();
    // Any refusal other than TooSmall is reported as no zip archive. For example, a file checked
    // as TooSmall gives "the file is 50 KiB or less", and the file is deleted.
    if (const PackCheck check = CheckDownloadedPack(job.targetPath); check != PackCheck::Accepted) {
      const std::string why =
          check == PackCheck::TooSmall ? "the file is 50 KiB or less" : "the file is no zip archive";
      LogLine(JoinText("packs: refused ", job.targetPath.Shown(), ": ", why));
      const Status removed = DeleteFile(job.targetPath);
      JournalSettle(job.targetPath);
      // A failed deletion is appended to the reason, because the refused file is then still in the
      // folder.
      if (!removed) {
        return Failed(InstallOutcome::Rejected, JoinText(why, "; ", removed.reason()), *link);
      }
      return Failed(InstallOutcome::Rejected, why, *link);
    }
    InstallResult result;
    result.outcome = InstallOutcome::Installed;
    result.downloadLink = *link;
    // FinishInstall runs before the record is written, so mounting and the hero reset happen even
    // when recording fails.
    result.finished = FinishInstall(job, heroes, programDir);
    result.publisherFileChanged = RecordDownload(job, *downloaded);
    return result;
  }
  // For a present file nothing is downloaded or recorded, so downloadLink stays empty and
  // publisherFileChanged stays false.
  InstallResult result;
  result.outcome = InstallOutcome::Installed;
  result.finished = FinishInstall(job, heroes, programDir);
  return result;
}

const std::string& InstallFailureMessage(InstallOutcome outcome) {
  // A function-local static, so the returned reference outlives the call; Installed and Stopped
  // get this empty text.
  static const std::string none;
  if (outcome == InstallOutcome::DownloadFailed) return DownloadFailedMessage();
  if (outcome == InstallOutcome::Rejected) return PackTooSmallMessage();
  return none;
}

}  // namespace talvane
