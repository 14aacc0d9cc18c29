// The doctor's checks of the program folder and what the program marks: the hidden attributes,
// the hero table and pz.ini.

#include <cctype>

#include "doctor/doctor_checks.h"
#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "heroes/hero_fields.h"
#include "heroes/skin_choice.h"
#include "platform/files.h"
#include "remote/catalogue.h"
#include "settings/settings.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {

namespace {

std::string Gbk(std::string_view utf8) { return Utf8ToGbk(utf8); }

// These are the Windows file attribute bits: 0x2 is hidden and 0x4 is system. GetFileAttributes
// results are masked with them.
constexpr int kHidden = 0x2;
constexpr int kSystem = 0x4;

// The boxes of an open that the doctor reports in its row instead.
class NoBoxes : public MessageBoxes {
 public:
  // Discards every message so a failed Open shows no box. The reason is read back through
  // OpenFailure instead.
  void ShowOk(std::string_view, std::string_view) override {}
};

// Strips spaces and tabs at both ends and a trailing "\r", so lines of a file with "\r\n" ends
// compare as written.
std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

// Compares the lengths first, then each byte after std::tolower; for example, "S" equals "s".
bool SameAsciiWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The keys of pz.ini's section "s", in file order, each once: the values themselves are read
// through the profile rules (ReadAppliedSkinValue).
std::vector<std::string> AppliedSkinKeys(std::string_view text) {
  std::vector<std::string> keys;
  bool inSection = false;
  // Only the text before the first NUL is read. When there is none, find returns npos and substr
  // takes all of it.
  for (const std::string& raw : SplitText(text.substr(0, text.find('\0')), "\n")) {
    const std::string line = Trimmed(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // A header such as "[ S ]" opens the section: the text between "[" and "]" is trimmed and
      // compared without case. Any other header closes the section.
      inSection = SameAsciiWithoutCase(Trimmed(TextLeftOf(line.substr(1), "]")), "s");
      continue;
    }
    const size_t equals = line.find('=');
    if (!inSection || equals == std::string::npos) continue;
    const std::string key = Trimmed(std::string_view(line).substr(0, equals));
    bool seen = false;
    // Keys are deduplicated without case, so "AB" after "ab" is dropped and the first spelling is
    // the one whose value is read.
    for (const std::string& k : keys) seen = seen || SameAsciiWithoutCase(k, key);
    if (!key.empty() && !seen) keys.push_back(key);
  }
  return keys;
}

}  // namespace

// Builds the list of paths with the bits each must carry, then checks each one that exists. Paths
// that do not exist are skipped and not counted, so looked can be smaller than the list.
DoctorCheck CheckHiddenAttributes(const std::string& programDir, const std::string& gameRoot) {
  struct Marked {
    Path path;
    int bits;
  };
  std::vector<Marked> marked;
  // Game\Logz is hidden when the program makes it, and so are the preview folders it makes (he
  // comes with the program, holding he\s.zip, and is never made); the picture folders and wke.dll
  // of the program folder are made hidden and system at every start.
  if (!gameRoot.empty()) marked.push_back({ModFolderPath(Path(gameRoot)), kHidden});
  for (const ResourceKind& kind : kResourceKinds) {
    // Every preview folder except "he" must be hidden.
    if (kind.previewFolder != "he") marked.push_back({Path(programDir) / kind.previewFolder, kHidden});
  }
  for (const char* name : {"x", "d", "t", "wke.dll"}) marked.push_back({Path(programDir) / name, kHidden | kSystem});
  std::vector<std::string> unmarked, unmarkedGbk;
  int looked = 0;
  for (const Marked& m : marked) {
    if (!FileExists(m.path)) continue;
    ++looked;
    // All of the required bits must be set. For example, wke.dll marked only 0x2 gives 0x2 & 0x6 =
    // 0x2, which is not 0x6, so it is reported.
    if ((GetFileAttributes(m.path) & m.bits) == m.bits) continue;
    unmarked.push_back(m.path.Shown() + (m.bits & kSystem ? " (hidden, system)" : " (hidden)"));
    unmarkedGbk.push_back(JoinText(m.path.Text(), m.bits & kSystem ? GBK("（隐藏、系统）") : GBK("（隐藏）")));
  }
  if (!unmarked.empty()) {
    std::string list, listGbk;
    // Both vectors grew together, so index i holds the same path in English (joined with ", ") and
    // in GBK (joined with the GBK comma).
    for (size_t i = 0; i < unmarked.size(); ++i) {
      list += (i ? ", " : "") + unmarked[i];
      listGbk += (i ? GBK("，") : "") + unmarkedGbk[i];
    }
    return DoctorRow("hidden attributes", GBK("隐藏属性"), CheckState::Warn,
                     "not marked as the program marks them: " + list,
                     JoinText(GBK("以下文件未设置应有的属性："), listGbk),
                     "start Talvane (it marks x, d, t and wke.dll at each start); mark the others with attrib +h "
                     "PATH (wine attrib +h PATH under Wine)",
                     GBK("请启动本程序（每次启动都会设置 x、d、t 和 wke.dll）；其他的请用 attrib +h 路径 设置"));
  }
  return DoctorRow("hidden attributes", GBK("隐藏属性"), CheckState::Ok,
                   std::to_string(looked) + " files and folders marked as the program marks them",
                   JoinText(std::to_string(looked), GBK(" 个文件和文件夹的属性正确")));
}

// Fails on a missing database, settings with a problem, or a failed Open, and warns on an empty
// table. After a successful Open the table stays open, and CheckAppliedSkins tests that with
// IsOpen.
DoctorCheck CheckHeroTable(const std::string& programDir, HeroTable& table) {
  const std::string check = "hero table";
  const std::string& title = GBK("英雄数据库");
  const Path file = HeroDatabasePath(programDir);
  const std::string reinstall = "reinstall Talvane: cc.edb comes with it";
  const std::string& reinstallGbk = GBK("请重新安装本程序（cc.edb 随程序提供）");
  if (!FileExists(file)) {
    return DoctorRow(check, title, CheckState::Fail, file.Shown() + " is missing",
                     JoinText(GBK("缺少文件："), file.Text()), reinstall, reinstallGbk);
  }
  // The settings are loaded for the database password. A non-empty problem means the password
  // cannot be taken from them.
  const Settings settings = LoadSettings(programDir);
  if (!settings.problem.empty()) {
    return DoctorRow(check, title, CheckState::Fail, "the settings give no password for it: " + settings.problem,
                     JoinText(GBK("设置文件有问题："), Gbk(settings.problem)),
                     "reinstall Talvane: talvane.ini comes with it", GBK("请重新安装本程序（talvane.ini 随程序提供）"));
  }
  NoBoxes boxes;
  if (!table.Open(HeroDatabasePath(programDir), settings.heroDbPassword, boxes)) {
    return DoctorRow(check, title, CheckState::Fail, table.OpenFailure(),
                     JoinText(GBK("无法打开："), Gbk(table.OpenFailure())), reinstall, reinstallGbk);
  }
  const int records = table.Lock().RecordCount();
  if (records == 0) {
    return DoctorRow(check, title, CheckState::Warn, file.Shown() + " opens but holds no hero",
                     JoinText(file.Text(), GBK(" 中没有英雄")), reinstall, reinstallGbk);
  }
  return DoctorRow(check, title, CheckState::Ok, std::to_string(records) + " heroes",
                   JoinText(std::to_string(records), GBK(" 个英雄")));
}

// Reads pz.ini's keys directly but reads each value through ReadAppliedSkinValue, then checks
// every key against the hero table. Each bad key adds one English and one GBK problem, and any
// problem makes the row Warn.
DoctorCheck CheckAppliedSkins(const std::string& programDir, HeroTable& table) {
  const std::string check = "applied skins";
  const std::string& title = GBK("已应用皮肤");
  const Path file = AppliedSkinsPath(programDir);
  // A missing pz.ini counts as OK, meaning no skin is applied.
  if (!FileExists(file))
    return DoctorRow(check, title, CheckState::Ok, "no pz.ini: no skin applied", GBK("没有 pz.ini：未应用皮肤"));
  const Result<std::string> text = ReadFileWhole(file);
  if (!text) {
    return DoctorRow(check, title, CheckState::Fail, text.reason(), JoinText(GBK("无法读取："), Gbk(text.reason())),
                     "make pz.ini in the program folder readable, or delete it (every hero keeps its default skin)",
                     GBK("请修复或删除程序目录中的 pz.ini"));
  }
  // Needs the table that CheckHeroTable opened. Without it the result is NotKnown rather than a
  // failure.
  if (!table.IsOpen()) {
    return DoctorRow(check, title, CheckState::NotKnown,
                     "the hero table cannot be read, so pz.ini cannot be held against it",
                     GBK("英雄数据库无法读取，无法检查 pz.ini"));
  }
  std::vector<std::string> problems, problemsGbk;
  const std::vector<std::string> keys = AppliedSkinKeys(*text);
  for (const std::string& key : keys) {
    const Result<std::string> value = ReadAppliedSkinValue(programDir, key);
    // A value that cannot be read shows as empty after "=".
    const std::string shown = GbkToUtf8(key) + "=" + GbkToUtf8(value.value_or(""));
    const int record = FindHeroRecord(table, key);
    // FindHeroRecord returns 0 when the key names no hero.
    if (record == 0) {
      problems.push_back(shown + " names no hero of the table");
      problemsGbk.push_back(JoinText(key, GBK(" 不是数据库中的英雄")));
      continue;
    }
    HeroCursor cursor = table.Lock();
    cursor.GoTo(record);
    // The skin count is the number of "-"-separated pieces in the names field; for example,
    // "a-b-c" gives 3.
    const int skins = static_cast<int>(SplitText(cursor.ReadText(kSkinNames), "-").size());
    const double applied = cursor.ReadNumber(kAppliedSkin);
    int skin = 0;
    const std::string& v = value.value_or("");
    // Only 1 to 4 ASCII digits count as a number, so stoi cannot overflow or throw. "12" gives 12;
    // "0" gives 0 and then fails the skin < 1 test; "12345" and "1a" are not numbers.
    bool number = !v.empty() && v.size() <= 4;
    for (char c : v) number = number && c >= '0' && c <= '9';
    if (number) skin = std::stoi(v);
    // The tests run in order: not a number, then beyond the table's count, then different from the
    // recorded skin. Only the first test that applies is reported.
    if (!number || skin < 1) {
      problems.push_back(shown + " is no skin number");
      problemsGbk.push_back(JoinText(key, GBK(" 的值不是皮肤编号")));
    } else if (skin > skins) {
      problems.push_back(shown + " is beyond the table's " + std::to_string(skins) +
                         " skins (the configuration page may add more)");
      problemsGbk.push_back(JoinText(key, GBK(" 的皮肤编号超过数据库中的 "), std::to_string(skins), GBK(" 个皮肤")));
    } else if (!NumberIs(applied, skin)) {
      problems.push_back(shown + " while the table records skin " + std::to_string(static_cast<int>(applied)));
      problemsGbk.push_back(JoinText(key, GBK(" 与数据库记录的皮肤不一致")));
    }
  }
  if (!problems.empty()) {
    std::string list, listGbk;
    for (size_t i = 0; i < problems.size(); ++i) {
      list += (i ? "; " : "") + problems[i];
      listGbk += (i ? GBK("；") : "") + problemsGbk[i];
    }
    return DoctorRow(check, title, CheckState::Warn, "pz.ini: " + list, JoinText("pz.ini: ", listGbk),
                     "apply the hero's skin again (talvane-cli apply KEY SKIN; 1 is the default), or remove its line",
                     GBK("请重新应用该英雄的皮肤（talvane-cli apply 英雄 皮肤编号），或删除该行"));
  }
  return DoctorRow(check, title, CheckState::Ok,
                   std::to_string(keys.size()) + " heroes in pz.ini, each as the table records it",
                   JoinText(std::to_string(keys.size()), GBK(" 个英雄的皮肤与数据库一致")));
}

}  // namespace talvane
