/*
 * Builds the doctor's row that compares the current package list with the kept copy of the game's
 * own list. CompareWithGameOwnList supplies the added and removed lines, and the added lines are
 * split into the program's and foreign ones. The row is NotKnown when no copy is kept. It is Warn
 * when the comparison fails, when a game line is gone, or when a foreign line was added. Otherwise
 * its state is left as constructed. Every text is built twice, once in English (UTF-8) and once in
 * GBK.
 */
#include "doctor/own_list_check.h"

#include "game/game_own_list.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

// The lines, shown in UTF-8 and joined with ", ".
std::string Shown(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : ", ") + GbkToUtf8(line);
  return text;
}
// Joins the same way as Shown but keeps the lines in GBK and separates them with the GBK
// enumeration comma, for the GBK detail.
std::string ShownGbk(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : GBK("、")) + line;
  return text;
}

}  // namespace

DoctorCheck CheckListAgainstGameOwnList(const Path& gameRoot) {
  DoctorCheck row;
  row.check = "game's own list";
  row.titleGbk = GBK("游戏原始列表");
  const Result<MountListDifference> compared = CompareWithGameOwnList(gameRoot);
  // A list or kept copy that is there but cannot be read lands here. A folder with no kept copy at
  // all does not fail; it comes back with kept false.
  if (!compared) {
    row.state = CheckState::Warn;
    row.detail = "cannot compare the list with the game's own: " + compared.reason();
    row.detailGbk = JoinText(GBK("无法与游戏原始列表比较："), Utf8ToGbk(compared.reason()));
    row.fix = "make the list and the program's state folder readable";
    row.fixGbk = GBK("请确认列表文件和本软件的状态文件夹可以读取");
    return row;
  }
  if (!compared->kept) {
    row.state = CheckState::NotKnown;
    row.detail = "no copy of the game's own package list is kept yet (one is kept at the program's first change here)";
    row.detailGbk = GBK("尚未保存游戏原始的包列表（本软件第一次修改此目录时保存）");
    return row;
  }
  // The program's own lines name its packs in Logz; every other added line is somebody else's.
  std::vector<std::string> foreign, program;
  for (const std::string& line : compared->added) {
    (FindText(line, "Logz\\", 1, true) == 1 ? program : foreign).push_back(line);
  }
  // The state is not set on this path, so an unchanged list, or one with only program lines added,
  // keeps the row's default state.
  if (compared->removed.empty() && foreign.empty()) {
    row.detail = program.empty() ? "the list is the game's own"
                                 : "the game's own lines, and " + std::to_string(program.size()) +
                                       " of the program's (" + Shown(program) + ")";
    row.detailGbk = program.empty() ? GBK("与游戏原始列表相同")
                                    : JoinText(GBK("游戏原始的行，以及本软件的行："), ShownGbk(program));
    return row;
  }
  row.state = CheckState::Warn;
  std::string detail, detailGbk;
  if (!compared->removed.empty()) {
    detail = "the game's lines gone: " + Shown(compared->removed);
    detailGbk = JoinText(GBK("缺少游戏原始的行："), ShownGbk(compared->removed));
  }
  // When both parts are present, the English detail joins them with "; " and the GBK detail with
  // the GBK semicolon.
  if (!foreign.empty()) {
    detail +=
        (detail.empty() ? "" : "; ") + std::string("lines neither the game's nor the program's: ") + Shown(foreign);
    detailGbk += JoinText(detailGbk.empty() ? "" : GBK("；"), GBK("非游戏也非本软件的行："), ShownGbk(foreign));
  }
  row.detail = detail;
  row.detailGbk = detailGbk;
  row.fix = "put the game's list back to stock: talvane-cli mount stock";
  row.fixGbk = GBK("请恢复游戏原始列表：清除皮肤和资源包");
  return row;
}

}  // namespace talvane
