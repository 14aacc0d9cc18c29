/*
 * Carries out the packs subcommands and the catalogue check on top of the packs, remote and game
 * libraries. Packs parses the shared options once and passes them to the subcommand named by the
 * first positional word. Each subcommand reads its KIND and N through ReadTarget where it needs
 * them, finds the configuration page or the game root, runs the library step and prints plain
 * lines or JSON. Usage mistakes exit 2 through UsageError. Failures reported by the libraries
 * print their reason on stderr and exit 1.
 */
#include "cli/pack_commands.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/folders.h"
#include "cli/hero_commands.h"
#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/source.h"
#include "cli/terminal.h"
#include "game/mount_list.h"
#include "packs/catalogue_check.h"
#include "packs/catalogue_index.h"
#include "packs/installed_packs.h"
#include "packs/pack_files.h"
#include "packs/pack_install.h"
#include "packs/pack_list.h"
#include "packs/pack_verify.h"
#include "platform/files.h"
#include "platform/http_get.h"
#include "platform/path.h"
#include "platform/signal_stop.h"
#include "remote/catalogue.h"
#include "remote/remote_config.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane::cli {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A record number as the lists number their items: 1 or more.
std::optional<int> RecordNumber(const std::string& text) {
  // Zero is refused here even though WholeNumber accepts it: "0" gives nothing, while "3" gives 3.
  const std::optional<int> n = WholeNumber(text);
  if (!n || *n < 1) return {};
  return n;
}

// What the subcommands after "packs" are given: the kind, and the record number where one is needed.
struct PackTarget {
  const ResourceKind* kind = nullptr;
  int n = 0;
};

// Reads "KIND N" (or "KIND" alone when `withNumber` is false) from the positional arguments after
// the subcommand; the usage problem when they are wrong.
std::optional<std::string> ReadTarget(const Options& options, bool withNumber, PackTarget& target) {
  const Args& p = options.positional();
  // The positional arguments still begin with the subcommand word, so "install skins 3" has three
  // of them and "list skins" has two.
  const size_t wanted = withNumber ? 3 : 2;
  if (p.size() != wanted) return withNumber ? "give a KIND and a record number N" : "give a KIND";
  // ResourceKindNamed gives null for an unknown word or tag, and that problem lists every kind.
  target.kind = ResourceKindNamed(p[1]);
  if (!target.kind) return "unknown kind " + p[1] + ": KIND is " + KindChoices();
  if (!withNumber) return std::nullopt;
  const std::optional<int> n = RecordNumber(p[2]);
  if (!n) return "N is a record number from 1";
  target.n = *n;
  return std::nullopt;
}

// The remote configuration of a page address or file; nothing (the reason on standard error) when
// the page cannot be had.
std::optional<RemoteConfig> ConfigOf(const std::string& source) {
  const std::optional<std::string> page = ReadSource(source);
  if (!page) return std::nullopt;
  // The page bytes pass through PageTextFromBytes before the configuration is cut from them.
  return CutRemoteConfig(PageTextFromBytes(*page));
}

int List(const Options& options) {
  PackTarget target;
  // List needs only KIND. The configuration source and program folder come from the options or,
  // failing those, the settings.
  if (auto problem = ReadTarget(options, false, target)) return UsageError("packs list", *problem);
  const std::string source = ConfigSourceOf(options);
  if (source.empty()) return UsageError("packs list", kNoConfigSource);
  const std::string programDir = ProgramDirOf(options);
  const ResourceKind& kind = *target.kind;

  const std::optional<RemoteConfig> config = ConfigOf(source);
  if (!config) return 1;
  const std::string section = CatalogueSectionOf(config->CatalogueText, kind);
  const CatalogueIndex index(section);
  // The preview folder is made before the loop, because the items below may fetch missing previews
  // into it.
  EnsurePreviewFolder(programDir, kind);
  // A failed fetch is handed back as empty bytes, so no error leaves this lambda.
  const PreviewFetch fetch = [](std::string_view url, std::stop_token stop) {
    return HttpGetBytes(url, stop).value_or(std::string());
  };
  // The JSON items are built once for both outputs; the text form reads the same fields back from
  // them.
  json items = json::array();
  // Records are numbered from 1 to ListLength, as the window numbers them.
  for (int n = 1; n <= index.ListLength(); ++n) {
    const PackListItem item = LoadPackListItem(index, kind, n, programDir, fetch);
    items.push_back({{"n", item.n},
                     {"name", Utf8(item.name)},
                     {"preview", ShownPath(item.previewPath)},
                     {"previewBytes", item.previewBytes.size()}});
  }
  if (options.Has("--json")) {
    // count is the list length, which equals the number of items built.
    PrintJson({{"count", index.ListLength()}, {"items", items}});
    return 0;
  }
  for (const json& item : items) {
    // Each line reads like "3\tname\tpreview path (1234 bytes)".
    std::printf("%d\t%s\t%s (%zu bytes)\n", item["n"].get<int>(), item["name"].get<std::string>().c_str(),
                item["preview"].get<std::string>().c_str(), item["previewBytes"].get<size_t>());
  }
  return 0;
}

int Install(const Options& options) {
  PackTarget target;
  if (auto problem = ReadTarget(options, true, target)) return UsageError("packs install", *problem);
  const std::string source = ConfigSourceOf(options);
  if (source.empty()) return UsageError("packs install", kNoConfigSource);
  const std::string programDir = ProgramDirOf(options);
  // The game root is found before the configuration is read. If either is missing the command
  // exits 1 here without printing anything more.
  const std::optional<std::string> foundRoot = ExistingGameRootOf("packs install", options, programDir);
  if (!foundRoot) return 1;
  const std::string& gameRoot = *foundRoot;
  const ResourceKind& kind = *target.kind;
  const std::optional<RemoteConfig> configRead = ConfigOf(source);
  if (!configRead) return 1;
  const RemoteConfig& config = *configRead;

  if (kind.hasHeroKey) {
    // As a click on the custom hero skin list: the first skin is put in place even when the
    // switch then refuses.
    EnsureCustomBase(gameRoot, programDir);
    // SameText gives 0 for equal texts, as it is used here. A switch of "n" prints the window's
    // refusal; any other value except "y", empty included, gets the plain refusal, which quotes
    // that value.
    if (SameText(config.CustomSkinSwitch, "n") == 0) {
      PrintError(JoinText(GBK("有封号风险，暂停使用自制英雄皮肤！"), "\n"));
      return 1;
    }
    if (SameText(config.CustomSkinSwitch, "y") != 0) {
      PrintError(
          JoinText("talvane-cli packs install: the configuration does not allow custom hero skins now "
                   "(its switch reads \"",
                   config.CustomSkinSwitch, "\", not \"y\")\n"));
      return 1;
    }
  }

  // A run of the window remembers the hero of its latest custom hero skin and puts that hero back
  // to its default skin after any install; talvane-cli keeps no memory between runs, so a custom
  // hero skin install names its own record's hero and the other kinds name none.
  const std::string record = FindCatalogueRecord(CatalogueSectionOf(config.CatalogueText, kind), target.n);
  const DownloadJob job = MakeDownloadJob(kind, target.n, record, gameRoot, DownloadJob{});

  // Leftovers are cleared from the game root the job recorded, before the install writes anything
  // there.
  RemoveGameFolderLeftovers(job.gameRootAtClick);
  HeroTable heroes;  // left closed (empty) when no hero is to be put back
  // The hero table is opened only when this job has a hero to put back. It is closed after the
  // install whatever the outcome.
  if (!job.heroKey.empty()) OpenProgramHeroTable(programDir, heroes);
  const SignalStop signals;
  // Progress goes to stderr, so stdout carries only the final messages.
  ProgressLine line(stderr);
  InstallSteps steps;
  steps.stop = signals.token();
  steps.progress = [&line](std::int64_t total, std::int64_t received) { line.Show(total, received); };
  // The stop token and the progress callback reach RunInstall through steps, so a signal from here
  // on stops the install through the token.
  const InstallResult result = RunInstall(job, heroes, programDir, steps);
  line.Finish();
  if (heroes.IsOpen()) heroes.Close(HeroDatabasePath(programDir));

  // The checks run in order: the install itself, then the package list write, then the hero reset.
  // The first failure decides the message, and each failure exits 1 even when the file may already
  // be in place.
  if (result.outcome != InstallOutcome::Installed) {
    PrintError(JoinText(InstallFailureMessage(result.outcome), "\n"));
    std::fprintf(stderr, "talvane-cli packs install: %s\n", result.reason.c_str());
    return 1;
  }
  if (!result.finished.mounted) {
    std::fprintf(stderr, "talvane-cli packs install: %s is in place, but the package list was not written: %s\n",
                 Utf8(job.fileName).c_str(), result.finished.mounted.reason().c_str());
    return 1;
  }
  if (!result.finished.heroWritten) {
    std::fprintf(stderr,
                 "talvane-cli packs install: %s is installed, but %s could not go back to its default skin: %s\n",
                 Utf8(job.fileName).c_str(), Utf8(job.heroKey).c_str(), result.finished.heroWritten.reason().c_str());
    return 1;
  }
  // A successful reset is named on stdout before the completion message.
  if (result.finished.heroReset) PrintText(JoinText(job.heroKey, ": back to its default skin\n"));
  // The completion message gains kPublisherFileChanged only when the install changed the publisher
  // file.
  if (result.publisherFileChanged) {
    PrintText(JoinText(GBK("安装完成，请进入游戏体验！"), " (", kPublisherFileChanged, ")\n"));
  } else {
    PrintText(JoinText(GBK("安装完成，请进入游戏体验！"), "\n"));
  }
  return 0;
}

// packs remove FILE: a pack by the name its line gives, an imported zip's too.
int RemoveByName(const Options& options) {
  // The name arrives as UTF-8 and is looked up as GBK text; messages convert it back to UTF-8.
  const std::string name = Utf8ToGbk(options.positional()[1]);
  const std::optional<std::string> gameRoot = ExistingGameRootOf("packs remove", options, ProgramDirOf(options));
  if (!gameRoot) return 1;
  const Result<InstalledRemoval> removal = RemoveInstalledPack(*gameRoot, name);
  if (!removal) {
    std::fprintf(stderr, "talvane-cli packs remove: %s\n", removal.reason().c_str());
    return 1;
  }
  // Absent means neither a line nor a file was found, so nothing was removed and the command exits
  // 1.
  if (*removal == InstalledRemoval::Absent) {
    std::fprintf(stderr, "talvane-cli packs remove: %s is not installed; nothing to remove\n", Utf8(name).c_str());
    return 1;
  }
  std::printf("removed %s and its line in the package list\n", Utf8(name).c_str());
  return 0;
}

int Remove(const Options& options) {
  // A file's name holds ".zip", as every pack file's and every importable zip's does; a KIND alone
  // is a call without its record number.
  if (options.positional().size() == 2 && FindText(options.positional()[1], ".zip") != -1) {
    return RemoveByName(options);
  }
  PackTarget target;
  if (auto problem = ReadTarget(options, true, target)) return UsageError("packs remove", *problem);
  const std::optional<std::string> gameRoot = ExistingGameRootOf("packs remove", options, ProgramDirOf(options));
  if (!gameRoot) return 1;
  // The file name is worked out before the removal, so the messages can name it whether or not the
  // pack was there.
  const std::string fileName = Utf8(PackFileName(*target.kind, target.n));
  const Result<PackRemoval> removal = RemovePackAndLine(*gameRoot, *target.kind, target.n);
  if (!removal) {
    std::fprintf(stderr, "talvane-cli packs remove: %s\n", removal.reason().c_str());
    return 1;
  }
  if (*removal == PackRemoval::Absent) {
    std::fprintf(stderr, "talvane-cli packs remove: %s is not installed; nothing to remove\n", fileName.c_str());
    return 1;
  }
  std::printf("removed %s and its line in the package list\n", fileName.c_str());
  return 0;
}

// The kind's word of a row, "imported" for a zip of no kind's.
std::string KindWordOf(const InstalledPack& row) { return row.kind ? std::string(row.kind->word) : "imported"; }

int Installed(const Options& options) {
  // Only the word "installed" may be given; any KIND or N is a usage error.
  if (options.positional().size() != 1) return UsageError("packs installed", "takes no KIND or N");
  const std::optional<std::string> gameRoot = ExistingGameRootOf("packs installed", options, ProgramDirOf(options));
  if (!gameRoot) return 1;
  // Installed and verify read the same verdicts. Installed uses only the Broken state from them
  // and otherwise shows the rows as they are.
  const Result<std::vector<PackVerdict>> verdicts = VerifyInstalledPacks(*gameRoot);
  if (!verdicts) {
    std::fprintf(stderr, "talvane-cli packs installed: %s\n", verdicts.reason().c_str());
    return 1;
  }
  if (options.Has("--json")) {
    json packs = json::array();
    for (const PackVerdict& verdict : *verdicts) {
      const InstalledPack& row = verdict.pack;
      json pack = {{"kind", KindWordOf(row)},        {"n", row.n},
                   {"file", Utf8(row.fileName)},     {"parked", row.parked},
                   {"filePresent", row.filePresent}, {"broken", verdict.state == PackState::Broken}};
      // problem appears only for a broken pack; other states add nothing to that entry.
      if (verdict.state == PackState::Broken) pack["problem"] = verdict.why;
      packs.push_back(std::move(pack));
    }
    PrintJson({{"count", verdicts->size()}, {"packs", packs}});
    return 0;
  }
  for (const PackVerdict& verdict : *verdicts) {
    const InstalledPack& row = verdict.pack;
    // A listed row whose file is gone prints "skins\tX.zip\tlisted, file missing". A broken one
    // adds ", broken (why)" after that.
    const std::string broken = verdict.state == PackState::Broken ? ", broken (" + verdict.why + ")" : "";
    std::printf("%s\t%s\t%s%s%s\n", KindWordOf(row).c_str(), Utf8(row.fileName).c_str(),
                row.parked ? "parked" : "listed", row.filePresent ? "" : ", file missing", broken.c_str());
  }
  return 0;
}

int Verify(const Options& options) {
  // As with installed, any KIND or N after the subcommand is a usage error.
  if (options.positional().size() != 1) return UsageError("packs verify", "takes no KIND or N");
  const std::optional<std::string> gameRoot = ExistingGameRootOf("packs verify", options, ProgramDirOf(options));
  if (!gameRoot) return 1;
  const Result<std::vector<PackVerdict>> verdicts = VerifyInstalledPacks(*gameRoot);
  if (!verdicts) {
    std::fprintf(stderr, "talvane-cli packs verify: %s\n", verdicts.reason().c_str());
    return 1;
  }
  // Only a pack that is not as it was put there fails the check: one without a record may well be
  // whole, and is shown for what it is.
  bool failed = false;
  // failed stays true once any verdict is Broken, Changed or Missing; any other state leaves it
  // unchanged.
  for (const PackVerdict& verdict : *verdicts) {
    failed = failed || verdict.state == PackState::Broken || verdict.state == PackState::Changed ||
             verdict.state == PackState::Missing;
  }
  if (options.Has("--json")) {
    json packs = json::array();
    for (const PackVerdict& verdict : *verdicts) {
      json pack = {{"kind", KindWordOf(verdict.pack)},
                   {"n", verdict.pack.n},
                   {"file", Utf8(verdict.pack.fileName)},
                   {"parked", verdict.pack.parked},
                   {"state", std::string(PackStateWord(verdict.state))}};
      // why appears only where the verdict has one.
      if (!verdict.why.empty()) pack["why"] = verdict.why;
      packs.push_back(std::move(pack));
    }
    PrintJson({{"count", verdicts->size()}, {"ok", !failed}, {"packs", packs}});
    // JSON mode and text mode give the same exit code.
    return failed ? 1 : 0;
  }
  for (const PackVerdict& verdict : *verdicts) {
    const std::string why = verdict.why.empty() ? "" : " (" + verdict.why + ")";
    std::printf("%s\t%s%s\n", Utf8(verdict.pack.fileName).c_str(), std::string(PackStateWord(verdict.state)).c_str(),
                why.c_str());
  }
  return failed ? 1 : 0;
}

int Import(const Options& options) {
  const Args& p = options.positional();
  if (p.size() != 2) return UsageError("packs import", "give one zip file");
  // The argument names a file as the system does: on Linux a '\' in it is part of a name.
  const fs::path source = ArgPath(p[1]);
  // The extension is checked on the path text before the game root is looked for, so a wrong file
  // is refused even where no game folder would be found.
  if (!IsImportablePath(Path::FromHost(source).Text())) {
    PrintError(JoinText(GBK("文件格式不正确，应为.zip后缀格式的压缩文件，请重新选择！"), "\n"));
    return 1;
  }
  const std::optional<std::string> gameRoot = ExistingGameRootOf("packs import", options, ProgramDirOf(options));
  if (!gameRoot) return 1;
  std::error_code error;
  // If the absolute path cannot be formed, the path as given is imported instead.
  const fs::path absolute = fs::absolute(source, error);
  const Status imported = ImportPackFile(Path::FromHost(error ? source : absolute), *gameRoot);
  if (!imported) {
    // The GBK prefix and the reason share one stderr line; the newline comes only after the
    // reason.
    PrintError(GBK("导入失败："));
    std::fprintf(stderr, "%s\n", imported.reason().c_str());
    return 1;
  }
  PrintText(JoinText(GBK("导入安装成功，请进入游戏体验！"), "\n"));
  return 0;
}

}  // namespace

int Packs(const Args& args) {
  // The valued options are read for every subcommand, so each of them is accepted whether or not
  // that subcommand uses it.
  const Options options(args, {"--config", "--program-dir", "--game-root"});
  // The parse error is checked first, because parsing stopped at the option that lacked its value.
  if (!options.error().empty()) return UsageError("packs", options.error());
  if (auto unknown = options.Unknown({"--config", "--program-dir", "--game-root", "--json"})) {
    return UsageError("packs", "unknown option " + *unknown);
  }
  // With no positional word the subcommand is empty, which falls through to the usage list.
  const std::string what = options.positional().empty() ? "" : options.positional()[0];
  if (what == "list") return List(options);
  if (what == "install") return Install(options);
  if (what == "remove") return Remove(options);
  if (what == "import") return Import(options);
  if (what == "installed") return Installed(options);
  if (what == "verify") return Verify(options);
  return UsageError("packs", "give list, install, remove, import, installed or verify");
}

int CatalogueCheck(const Args& args) {
  const Options options(args, {"--config", "--program-dir"});
  if (!options.error().empty()) return UsageError("catalogue check", options.error());
  if (auto unknown = options.Unknown({"--json", "--config", "--program-dir"})) {
    return UsageError("catalogue check", "unknown option " + *unknown);
  }
  // ConfigSourceArgument takes the page as SOURCE or as --config. A problem with it is a usage
  // error, exit 2.
  const SourceArgument page = ConfigSourceArgument(options);
  if (!page.problem.empty()) return UsageError("catalogue check", page.problem);
  // A page that cannot be read gives an empty RemoteConfig, so both that case and a page with no
  // catalogue reach the empty check below.
  const std::string catalogue = ConfigOf(page.source).value_or(RemoteConfig{}).CatalogueText;
  // A page that could not be had, or that holds no catalogue, would otherwise pass with 0 records.
  if (catalogue.empty()) {
    std::fprintf(stderr, "talvane-cli catalogue check: %s holds no catalogue ([mmmm] … [/mmmm])\n",
                 page.source.c_str());
    return 1;
  }

  // The packs are downloaded into a folder of this run's own, removed with everything in it.
  const Result<Path> scratch = MakeScratchFolder("talvane-check-");
  if (!scratch) {
    std::fprintf(stderr, "talvane-cli catalogue check: %s\n", scratch.reason().c_str());
    return 1;
  }
  // The packs are checked into the scratch folder, and the report carries the record count and the
  // problems found.
  const CatalogueCheckReport report = CheckCatalogue(catalogue, *scratch);
  // The scratch folder is deleted before anything is printed; whether the deletion succeeded
  // changes neither the output nor the exit code.
  [[maybe_unused]] const Status removed = DeleteTree(*scratch);

  if (options.Has("--json")) {
    json problems = json::array();
    for (const CatalogueProblem& p : report.problems) {
      // Problems are named by the kind's section tag, not by its word.
      problems.push_back({{"kind", std::string(p.kind->sectionTag)}, {"n", p.n}, {"problem", p.what}});
    }
    PrintJson({{"records", report.records}, {"problems", problems}});
  } else {
    for (const CatalogueProblem& p : report.problems) {
      // %.*s prints the tag from its size and data, so the tag need not end in a NUL.
      std::printf("%.*s %d: %s\n", static_cast<int>(p.kind->sectionTag.size()), p.kind->sectionTag.data(), p.n,
                  p.what.c_str());
    }
    // Exactly one problem reads "1 problem"; any other count, 0 included, reads "problems".
    std::printf("%d records checked, %zu %s\n", report.records, report.problems.size(),
                report.problems.size() == 1 ? "problem" : "problems");
  }
  // Any problem at all gives exit 1, in both output modes.
  return report.problems.empty() ? 0 : 1;
}

}  // namespace talvane::cli
