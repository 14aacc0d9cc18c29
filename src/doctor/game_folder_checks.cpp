// The doctor's checks of the game folder: where it is, the Wine around it, and the three files
// through which packs reach the game.

#include <algorithm>
#include <system_error>

#include "doctor/doctor_checks.h"
#include "game/mount_list.h"
#include "packs/installed_packs.h"
#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/wine_setup.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace fs = std::filesystem;

namespace {

// Converts UTF-8 text, such as a failure reason or a host path string, to GBK for the window's
// detail.
std::string Gbk(std::string_view utf8) { return Utf8ToGbk(utf8); }

// Names joined for a detail: "a.zip, b.zip" (GBK in, GBK out; the English one converts after).
std::string NameList(const std::vector<std::string>& names) {
  std::string joined;
  // The separator is added only once something is joined: {"a.zip", "b.zip"} gives "a.zip, b.zip",
  // and an empty list gives an empty string.
  for (const std::string& n : names) joined += (joined.empty() ? "" : ", ") + n;
  return joined;
}

// First asks the file system whether both host paths are the same file; when that says no or
// fails, compares their weakly canonical forms instead.
bool SameFolder(const Path& a, const Path& b) {
  std::error_code ec;
  if (fs::equivalent(a.Host(), b.Host(), ec)) return true;
  return fs::weakly_canonical(a.Host(), ec) == fs::weakly_canonical(b.Host(), ec);
}

// Only ASCII A to Z is folded, byte by byte, so "HE1.ZIP" equals "he1.zip"; names of different
// byte lengths never match.
bool SameNameWithoutCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return fold(x) == fold(y);
         });
}

// The shared tail of several fixes; the rows put "start the game's launcher once, or " and the
// like before it.
constexpr const char* kChooseFolderFix =
    "choose the game folder (the one holding Game\\ClientZips.txt, 英雄联盟) in the window's menu, 游戏设置";

}  // namespace

// Moves each argument into its field; fix and fixGbk default to empty, which both report forms
// read as nothing to do.
DoctorCheck DoctorRow(std::string check, std::string titleGbk, CheckState state, std::string detail,
                      std::string detailGbk, std::string fix, std::string fixGbk) {
  DoctorCheck row;
  row.check = std::move(check);
  row.titleGbk = std::move(titleGbk);
  row.state = state;
  row.detail = std::move(detail);
  row.detailGbk = std::move(detailGbk);
  row.fix = std::move(fix);
  row.fixGbk = std::move(fixGbk);
  return row;
}

// NotKnown rather than Fail, because without a folder the check cannot tell; an empty folder only
// comes with a game folder row that already fails.
DoctorCheck NoGameFolderRow(std::string check, std::string titleGbk) {
  return DoctorRow(std::move(check), std::move(titleGbk), CheckState::NotKnown, "no game folder to look in",
                   GBK("没有游戏目录，无法检查"));
}

// Picks the folder in a fixed order. A given folder wins and is only checked to be a directory.
// Otherwise the search runs, and a problem reading lj.ini fails before any folder it found is
// looked at. An empty folder in the result is how RunDoctor learns none was found.
GameFolderCheck CheckGameFolder(const DoctorSetup& setup) {
  const std::string check = "game folder";
  const std::string& title = GBK("游戏目录");
  if (setup.gameRoot) {
    const Path root(*setup.gameRoot);
    // A given path that is not a directory returns an empty folder, so the checks after it do not
    // look in it.
    if (!IsDirectory(root)) {
      return {{},
              DoctorRow(check, title, CheckState::Fail, "the folder given, " + root.Shown() + ", does not exist",
                        JoinText(GBK("指定的游戏目录不存在："), root.Text()),
                        "give the folder that holds Game, TCLS and Cross",
                        GBK("请指定包含 Game、TCLS 和 Cross 的游戏目录"))};
    }
    return {*setup.gameRoot,
            DoctorRow(check, title, CheckState::Ok, root.Shown() + " (given)", JoinText(root.Text(), GBK("（指定）")))};
  }
  // The setup's findGameRoot is used when set, else FindGameRoot; both get the program folder,
  // where lj.ini lies.
  const GameRootFound found =
      setup.findGameRoot ? setup.findGameRoot(setup.programDir) : FindGameRoot(setup.programDir);
  const auto shown = [](const std::string& p) { return Path(p).Shown(); };
  std::string passed, passedGbk;
  // Each passed-over folder adds "; passed over: …" to the English detail, its paths shown in the
  // system's form.
  for (const PassedOver& p : found.passedOver) passed += "; passed over: " + PassedOverReason(p, shown);
  // The GBK note comes from GameRootNote, its CRLF breaks turned into the Chinese semicolon so the
  // detail stays on one line.
  if (!found.passedOver.empty()) passedGbk = JoinText(GBK("；"), ReplaceAll(GameRootNote(found), "\r\n", GBK("；")));
  if (!found.problem.empty()) {
    return {
        {},
        DoctorRow(check, title, CheckState::Fail, found.problem, JoinText(GBK("无法读取 lj.ini："), Gbk(found.problem)),
                  "make lj.ini in the program folder readable, or delete it and choose the folder again",
                  GBK("请修复或删除程序目录中的 lj.ini，然后重新选择游戏目录"))};
  }
  if (found.folder.empty()) {
    std::string detail = "no game folder found";
    // A source other than None means something was found whose path names no game folder; the
    // detail says which source.
    if (found.source != GameRootSource::None) {
      detail += " (" + std::string(GameRootSourceName(found.source)) + " runs, but its path names no game folder)";
    }
    return {{},
            DoctorRow(check, title, CheckState::Fail, detail + passed, JoinText(GBK("没有找到游戏目录"), passedGbk),
                      std::string("start the game's launcher once, or ") + kChooseFolderFix,
                      GBK("请先启动游戏，或在菜单“游戏设置”中选择 英雄联盟 文件夹"))};
  }
  const Path root(found.folder);
  const std::string source(GameRootSourceName(found.source));
  // A folder found while others were passed over only warns: it is used, and the fix says the
  // others are not.
  const CheckState state = found.passedOver.empty() ? CheckState::Ok : CheckState::Warn;
  return {found.folder,
          DoctorRow(check, title, state, root.Shown() + " (found by: " + source + ")" + passed,
                    JoinText(root.Text(), GBK("（来源："), source, GBK("）"), passedGbk),
                    state == CheckState::Ok ? "" : "the folder found is used; the ones passed over are not looked at",
                    state == CheckState::Ok ? "" : GBK("使用找到的目录；被忽略的目录不会被使用"))};
}

// Returns the prefix the game folder lies in, or the program's own, and fails when that prefix has
// no system.reg. The prefix comes back either way, and RunDoctor asks Wine in it next.
WinePrefixCheck CheckWinePrefix(const std::string& gameRoot) {
  const std::string check = "Wine prefix";
  const std::string& title = GBK("Wine 环境");
  // Nothing comes back for a folder outside every prefix, which selects the fallback below and the
  // "lies in no prefix" wording.
  const std::optional<fs::path> holding = WinePrefixHolding(Path(gameRoot).Host());
  // A folder outside every prefix (on another disk, behind a drive of dosdevices/) is the
  // program's own prefix's: its drive letters are the ones the program maps.
  const fs::path prefix = holding.value_or(WinePrefix());
  const std::string where =
      holding ? "the game folder lies in the prefix " : "the game folder lies in no prefix; the program's own is ";
  const std::string whereGbk =
      holding ? GBK("游戏目录所在的 Wine 环境：") : GBK("游戏目录不在 Wine 环境中；使用程序自己的：");
  std::error_code ec;
  // A failed existence check sets ec and returns false, so an unreadable prefix counts as one
  // without system.reg.
  if (!fs::exists(prefix / "system.reg", ec)) {
    return {prefix, DoctorRow(check, title, CheckState::Fail,
                              where + prefix.string() + ", which holds no system.reg: it is no Wine prefix yet",
                              JoinText(whereGbk, Gbk(prefix.string()), GBK("，其中没有 system.reg")),
                              "make the prefix with WINEPREFIX=" + prefix.string() +
                                  " wineboot, or set WINEPREFIX to the game's prefix",
                              JoinText(GBK("请用 wineboot 建立该环境，或把 WINEPREFIX 设为游戏所在的环境")))};
  }
  return {prefix, DoctorRow(check, title, CheckState::Ok, where + prefix.string() + " (system.reg present)",
                            JoinText(whereGbk, Gbk(prefix.string()), GBK("（有 system.reg）")))};
}

// Times the whole WineVersion call with the steady clock. setup.wineLimit bounds the wait and
// setup.wine names the program run.
DoctorCheck CheckWine(const fs::path& prefix, const DoctorSetup& setup) {
  const auto start = std::chrono::steady_clock::now();
  const Result<std::string> version = WineVersion(prefix, setup.wineLimit, setup.wine);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // On failure the reason becomes the detail as it stands, and the time taken is not shown.
  if (!version) {
    return DoctorRow("Wine", "Wine", CheckState::Fail, version.reason(),
                     JoinText(GBK("Wine 无法运行："), Gbk(version.reason())),
                     "install Wine (on Debian: apt install wine64) and check that `wine --version` answers",
                     GBK("请安装 Wine，并确认 wine --version 能够运行"));
  }
  const std::string ms = std::to_string(took.count());
  return DoctorRow("Wine", "Wine", CheckState::Ok, *version + " (answered in " + ms + " ms)",
                   JoinText(Gbk(*version), GBK("（用时 "), ms, GBK(" 毫秒）")));
}

// Reads the install entry from the machine registry and compares it with the folder found. Every
// outcome short of a match only warns: the folder can still come from lj.ini or the running
// launcher.
DoctorCheck CheckRegistryEntry(const std::string& gameRoot) {
  const std::string check = "registry entry";
  const std::string& title = GBK("注册表");
  const std::optional<RegistryText> entry = ReadMachineRegistryText("SOFTWARE\\Tencent\\LOL", "InstallPath");
  if (!entry) {
    return DoctorRow(
        check, title, CheckState::Warn,
        "HKLM\\SOFTWARE\\Tencent\\LOL InstallPath is not there: the game is found only through "
        "lj.ini or its running launcher",
        GBK("注册表中没有 HKLM\\SOFTWARE\\Tencent\\LOL 的 InstallPath：只能通过 lj.ini 或运行中的游戏找到目录"),
        std::string(kChooseFolderFix) + " (lj.ini keeps it)", GBK("请在菜单“游戏设置”中选择游戏目录（保存在 lj.ini）"));
  }
  // The value is a Windows path, mapped through the prefix the entry was read from; an empty
  // prefix leaves "where" empty, so the detail names none.
  const Path named(WindowsPathOfPrefix(entry->value, entry->prefix));
  const std::string where = entry->prefix.empty() ? "" : " (in " + entry->prefix.string() + ")";
  // With no folder found there is nothing to compare with, so the entry is shown and the row
  // warns.
  if (gameRoot.empty()) {
    return DoctorRow(check, title, CheckState::Warn,
                     "InstallPath names " + named.Shown() + where + ", but no game folder was found",
                     JoinText(GBK("InstallPath 为 "), named.Text(), GBK("，但没有找到游戏目录")),
                     "repair the game in its launcher, or " + std::string(kChooseFolderFix),
                     GBK("请修复游戏，或在菜单“游戏设置”中选择游戏目录"));
  }
  // SameFolder lets two spellings of one folder count as a match, not only equal text.
  if (!SameFolder(named, Path(gameRoot))) {
    return DoctorRow(
        check, title, CheckState::Warn,
        "InstallPath names " + named.Shown() + where + ", not the folder found, " + Path(gameRoot).Shown(),
        JoinText(GBK("InstallPath 为 "), named.Text(), GBK("，与找到的游戏目录不同："), Path(gameRoot).Text()),
        "if the game was moved, repair it in its launcher so that its entry names where it is",
        GBK("如果游戏被移动过，请在游戏启动器中修复游戏"));
  }
  return DoctorRow(check, title, CheckState::Ok, "InstallPath names the folder found" + where,
                   GBK("InstallPath 指向找到的游戏目录"));
}

// Reads Game\ClientZips.txt whole and counts its lines, how each one ends, and its zero bytes. The
// order of the tests after the count picks the one finding reported: zero bytes fail first, then
// any line end other than CRLF warns, then an empty list warns.
DoctorCheck CheckPackageList(const Path& gameRoot) {
  const std::string check = "package list";
  const std::string& title = GBK("包列表");
  const Path list = MountListPath(gameRoot);
  // A missing list fails before any read; a present one that cannot be read fails with the read's
  // reason.
  if (!FileExists(list)) {
    return DoctorRow(check, title, CheckState::Fail, list.Shown() + " is missing",
                     JoinText(GBK("缺少文件："), list.Text()),
                     "repair the game in its launcher, or " + std::string(kChooseFolderFix),
                     GBK("请修复游戏，或在菜单“游戏设置”中选择正确的 英雄联盟 文件夹"));
  }
  const Result<std::string> bytes = ReadFileWhole(list);
  if (!bytes) {
    return DoctorRow(check, title, CheckState::Fail, bytes.reason(), JoinText(GBK("无法读取："), Gbk(bytes.reason())),
                     "make Game\\ClientZips.txt a readable file again", GBK("请让 Game\\ClientZips.txt 可以读取"));
  }
  const std::string& text = *bytes;
  // programLines counts lines naming Logz\, where the program's packs lie; every other line, empty
  // ones too, counts as the game's.
  int crlf = 0, bareLf = 0, bareCr = 0, zeros = 0, lines = 0, programLines = 0;
  size_t lineStart = 0;
  // Runs one step past the last byte (i equals size), so a last line without a line end is still
  // counted.
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    // Zero bytes are counted wherever they are, inside lines too.
    if (!end && text[i] == '\0') ++zeros;
    // Only a CR, an LF or the end closes a line; any other byte moves on.
    if (!end && text[i] != '\n' && text[i] != '\r') continue;
    // Text after the last line end is a line only if it is not empty: "a\r\n" is one line,
    // "a\r\nb" is two.
    if (end && i == lineStart) break;
    ++lines;
    if (text.substr(lineStart, i - lineStart).find("Logz\\") != std::string::npos) ++programLines;
    // A CR followed by LF is one CRLF end, and stepping past the LF keeps it from closing an empty
    // line; "a\r\nb\n" gives two lines, one CRLF and one bare LF, and a CR as the last byte counts
    // as a bare CR.
    if (!end && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++crlf;
      ++i;
    } else if (!end && text[i] == '\n') {
      ++bareLf;
    } else if (!end) {
      ++bareCr;
    }
    // After a CRLF, i already points at the LF, so the next line starts after it.
    lineStart = i + 1;
  }
  // For "x\r\nLogz\a.zip\r\n" this reads "2 lines (1 the game's, 1 the program's)".
  const std::string counts = std::to_string(lines) + " lines (" + std::to_string(lines - programLines) +
                             " the game's, " + std::to_string(programLines) + " the program's)";
  const std::string countsGbk = JoinText(std::to_string(lines), GBK(" 行（游戏 "), std::to_string(lines - programLines),
                                         GBK(" 行，本程序 "), std::to_string(programLines), GBK(" 行）"));
  // Zero bytes outrank line ends: a list with both reports only the zero bytes.
  if (zeros > 0) {
    return DoctorRow(check, title, CheckState::Fail,
                     counts + ", " + std::to_string(zeros) +
                         " zero bytes: the list reads as ending at the first, and a rewrite loses what follows",
                     JoinText(countsGbk, GBK("，含 "), std::to_string(zeros), GBK(" 个零字节：其后的内容会被丢失")),
                     "repair the game in its launcher so that it writes its list anew",
                     GBK("请在游戏启动器中修复游戏，重新生成包列表"));
  }
  // The English detail names each kind of end, and mentions bare CRs only when there are some.
  if (bareLf + bareCr > 0) {
    const std::string ends = std::to_string(crlf) + " end with CRLF, " + std::to_string(bareLf) + " with a bare LF" +
                             (bareCr ? ", " + std::to_string(bareCr) + " with a bare CR" : "");
    return DoctorRow(check, title, CheckState::Warn, counts + "; " + ends + ": the game's own lines end with CRLF",
                     JoinText(countsGbk, GBK("；"), std::to_string(bareLf + bareCr),
                              GBK(" 行的换行不是 CRLF（游戏自己的换行是 CRLF）")),
                     "save the list with CRLF line ends (Windows line ends), as the game writes it",
                     GBK("请用 CRLF（Windows 换行）保存该列表"));
  }
  // Reached only without zero bytes or bad ends; since every line end counts a line, zero lines
  // here means an empty file.
  if (lines == 0) {
    return DoctorRow(check, title, CheckState::Warn, "the list is empty: the game mounts none of its own packages",
                     GBK("列表为空：游戏不会加载任何自己的包"), "repair the game in its launcher",
                     GBK("请在游戏启动器中修复游戏"));
  }
  return DoctorRow(check, title, CheckState::Ok, counts + ", every line ending with CRLF",
                   JoinText(countsGbk, GBK("，换行均为 CRLF")));
}

// Fails when a listed program line names a pack missing from Game\Logz. Missing packs behind
// parked lines only warn. A list that cannot be read gives NotKnown with its reason.
DoctorCheck CheckListedPacks(const Path& gameRoot) {
  const std::string check = "listed packs";
  const std::string& title = GBK("已列出的包");
  const Result<std::vector<InstalledPack>> packs = ReadInstalledPacks(gameRoot);
  if (!packs) {
    return DoctorRow(check, title, CheckState::NotKnown, packs.reason(),
                     JoinText(GBK("无法读取："), Gbk(packs.reason())));
  }
  std::vector<std::string> missing, parkedMissing;
  for (const InstalledPack& p : *packs) {
    // Only packs whose file is absent are gathered, split by whether their line is parked.
    if (!p.filePresent) (p.parked ? parkedMissing : missing).push_back(p.fileName);
  }
  // A listed pack that is missing is one the game looks for; a parked one only comes back with the
  // next start.
  const bool listed = !missing.empty();
  if (listed || !parkedMissing.empty()) {
    // Only one group is named: when listed packs are missing, the missing parked ones are left out
    // of the detail.
    const std::string names = NameList(listed ? missing : parkedMissing);
    return DoctorRow(
        check, title, listed ? CheckState::Fail : CheckState::Warn,
        std::string(listed ? "the list names" : "parked lines name") +
            " packs that are not in Game\\Logz: " + GbkToUtf8(names),
        JoinText(listed ? GBK("列表中的包不在 Game\\Logz 中：") : GBK("暂存的行所指的包不在 Game\\Logz 中："), names),
        "talvane-cli packs remove FILE takes each line out (or install the pack again)",
        GBK("请用 talvane-cli packs remove 文件名 删除这些行，或重新安装这些包"));
  }
  // packs->size() counts every program line, parked ones included.
  return DoctorRow(check, title, CheckState::Ok,
                   std::to_string(packs->size()) + " program lines, each pack in Game\\Logz",
                   JoinText(std::to_string(packs->size()), GBK(" 个本程序的行，包都在 Game\\Logz 中")));
}

// Lists the files in Game\Logz that no program line names. Parked lines count as naming their
// packs, since ReadInstalledPacks returns them too.
DoctorCheck CheckUnlistedPacks(const Path& gameRoot) {
  const std::string check = "unlisted packs";
  const std::string& title = GBK("未列出的包");
  const Result<std::vector<InstalledPack>> packs = ReadInstalledPacks(gameRoot);
  if (!packs) {
    return DoctorRow(check, title, CheckState::NotKnown, packs.reason(),
                     JoinText(GBK("无法读取："), Gbk(packs.reason())));
  }
  std::vector<std::string> unlisted;
  for (const std::string& name : FolderFileNames(ModFolderPath(gameRoot))) {
    // The base custom skin is put in place at every start, named or not: it waits for its line.
    if (SameNameWithoutCase(name, "he1.zip")) continue;
    // The match ignores ASCII case, so "A.ZIP" in the folder is named by a line for "a.zip".
    const bool named = std::any_of(packs->begin(), packs->end(),
                                   [&](const InstalledPack& p) { return SameNameWithoutCase(p.fileName, name); });
    if (!named) unlisted.push_back(name);
  }
  if (!unlisted.empty()) {
    // Sorted so the detail does not follow the order of the folder listing.
    std::sort(unlisted.begin(), unlisted.end());
    const std::string names = NameList(unlisted);
    return DoctorRow(check, title, CheckState::Warn,
                     "packs in Game\\Logz that no line names (the game does not mount them): " + GbkToUtf8(names),
                     JoinText(GBK("Game\\Logz 中有未被列出的包（游戏不会加载）："), names),
                     "name one with talvane-cli mount add FILE Logz\\FILE --game-root DIR, or delete it",
                     GBK("请用 talvane-cli mount add 添加这些包，或删除它们"));
  }
  return DoctorRow(check, title, CheckState::Ok, "every pack in Game\\Logz is named by a line",
                   GBK("Game\\Logz 中的包都已列出"));
}

// A stash file that exists means lines are parked now, which warns. Without one, the row warns
// when the folder the stash would be written to is missing.
DoctorCheck CheckStash(const Path& gameRoot) {
  const std::string check = "stash";
  const std::string& title = GBK("暂存文件");
  const Path stash = MountStashPath(gameRoot);
  if (FileExists(stash)) {
    const Result<ModLines> lines = ReadModLines(gameRoot);
    // When the lines cannot be read, the English detail says "its parked lines" in place of a
    // count.
    const std::string count = lines ? std::to_string(lines->parked.size()) : "its";
    return DoctorRow(check, title, CheckState::Warn,
                     stash.Shown() + " holds " + count +
                         " parked lines: the game runs without those packs until the program starts again",
                     JoinText(stash.Text(), GBK(" 中暂存了 "), lines ? std::to_string(lines->parked.size()) : "",
                              GBK(" 行：本程序再次启动前，游戏不会加载这些包")),
                     "start Talvane (it puts them back), or run talvane-cli mount restore --game-root DIR",
                     GBK("请启动本程序（会自动恢复），或运行 talvane-cli mount restore"));
  }
  // Looked at only when no stash exists: stash.Parent() is the folder the stash file would go in.
  if (!IsDirectory(stash.Parent())) {
    return DoctorRow(check, title, CheckState::Warn,
                     stash.Parent().Shown() + " is missing: the lines the program parks at its exit would be lost",
                     JoinText(GBK("缺少文件夹 "), stash.Parent().Text(), GBK("：程序退出时暂存的行会丢失")),
                     "repair the game in its launcher (it makes the folder Cross)", GBK("请在游戏启动器中修复游戏"));
  }
  return DoctorRow(check, title, CheckState::Ok, "no lines parked in Cross\\Teni.txt", GBK("没有暂存的行"));
}

}  // namespace talvane
