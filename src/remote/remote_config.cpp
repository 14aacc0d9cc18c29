#include "remote/remote_config.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/log.h"
#include "settings/version.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {

std::string PageTextFromBytes(std::string_view bytes) {
  if (const size_t zero = bytes.find('\0'); zero != std::string_view::npos) bytes = bytes.substr(0, zero);
  return Utf8ToGbk(bytes);
}

std::string DecodeRemotePage(const std::string& url, const HttpGetFunction& get) {
  if (url.empty() || !get) return {};
  return PageTextFromBytes(get(url));
}

RemotePage FetchRemotePage(const std::string& url, const PageFetchFunction& fetch) {
  if (url.empty() || !fetch) return {RemotePageState::NoAddress, {}, "no address of the configuration page is set"};
  Result<std::string> body = fetch(url);
  if (!body) return {RemotePageState::NotReached, {}, body.reason()};
  std::string text = PageTextFromBytes(*body);
  if (text.empty()) return {RemotePageState::NotReached, {}, "the configuration page " + url + " came back empty"};
  return {RemotePageState::Had, std::move(text), {}};
}

std::string PageNotHadNote() { return GBK("无法连接发布者页面"); }

RemoteConfig CutRemoteConfig(std::string_view pageText) {
  std::string body = TextBetween(pageText, "txtcont", "<br /><br /></p>");
  // The publisher writes the document as escaped HTML; these four undo what the blog editor does.
  body = ReplaceAll(body, "&nbsp;", " ", true);
  body = ReplaceAll(body, "<br />", "\r\n", true);
  body = ReplaceAll(body, "&lt;", "<", true);
  body = ReplaceAll(body, "&gt;", ">", true);

  RemoteConfig c;
  c.ControlBlock = TextBetween(body, "[nnnn]", "[/nnnn]");
  c.CatalogueText = TextBetween(body, "[mmmm]", "[/mmmm]");
  c.ConfigSection = TextBetween(body, "<p>[jjjj]", "[/jjjj]");
  const std::string& s = c.ConfigSection;
  c.SiteBase = TextBetween(s, "<ym1>", "</y2>");
  c.CustomSkinNotice = TextBetween(s, "<ffts>", "</ts>");
  c.CustomSkinSwitch = TextBetween(s, "<ffxz>", "</xz>");
  c.LatestVersionLabel = TextBetween(s, "<wbb>", "</wb>");
  c.LatestVersion = TextBetween(s, "<bb>", "</b>");
  c.StartupWarning = TextBetween(s, "<tsd>", "</sd>");
  c.NewsText = TextBetween(s, "<ggck>", "</ggk>");
  return c;
}

std::string ApplyButtonModeOf(std::string_view controlBlock) { return TextBetween(controlBlock, "<-", "->"); }

std::string PackSwitchOf(std::string_view controlBlock) { return TextBetween(controlBlock, "<<", ">>"); }

std::string EditionTextFor(std::string_view configSection, std::string_view executableName) {
  struct Edition {
    std::string_view name, opening, closing;
  };
  static constexpr Edition kEditions[] = {
      {"Talvane", "<talvane>", "</talvane>"}, {"Orrimel", "<orml>", "</orml>"}, {"Quessa", "<qssa>", "</qssa>"},
      {"Brevin", "<brvn>", "</brvn>"},        {"Ulmora", "<ulmr>", "</ulmr>"},  {"Pentrel", "<pntl>", "</pntl>"},
      {"Zeffin", "<zeffin>", "</zeffin>"},    {"Kestiv", "<kstv>", "</kstv>"},
  };
  // On Linux an executable has no ".exe": then the whole file name is the edition's name, and since
  // commands there are spelt in small letters ("talvane"), its letter case is ignored. A Windows
  // name compares exactly.
  const bool linuxName = FindText(executableName, ".exe", 1, true) == -1;
  const std::string name = linuxName ? std::string(executableName) : TextLeftOf(executableName, ".exe", 1, true);
  for (const Edition& e : kEditions) {
    const bool same = linuxName ? SameTextIgnoringCase(name, e.name) : SameText(name, e.name) == 0;
    if (same) return TextBetween(configSection, e.opening, e.closing);
  }
  return GBK("不可用");
}

std::string ExtraSkinNames(std::string_view configSection, std::string_view heroKey) {
  return TextBetween(configSection, JoinText(heroKey, "=="), JoinText("||", heroKey));
}

namespace {

// Calls `at(i)` for the start of each character of the GBK text, in order; `at` returns how far
// to go on from there (0 for the next character).
template <class At>
void EachCharacter(std::string_view text, At at) {
  for (size_t i = 0; i < text.size();) {
    const size_t skip = at(i);
    if (skip > 0)
      i += skip;
    else
      i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
  }
}

// Where names may stand: after each "==" up to the next "==" or "||" (or the end), in the order
// they come. A hero's block is one such stretch; stretches never overlap, so names counted in one
// are never counted again in another. One linear pass however the page is made.
struct NameStretch {
  size_t start, end;
};

std::vector<NameStretch> NameStretches(std::string_view section) {
  std::vector<NameStretch> stretches;
  bool open = false;
  EachCharacter(section, [&](size_t i) -> size_t {
    const std::string_view two = section.substr(i, 2);
    if (two != "==" && two != "||") return 0;
    if (open) stretches.back().end = i;
    open = two == "==";
    if (open) stretches.push_back({i + 2, section.size()});
    return 2;
  });
  return stretches;
}

// The names of a stretch: its elements at "-", without the empty one before a leading "-".
std::vector<std::string> NamesOf(std::string_view names, bool& leadingDash) {
  std::vector<std::string> split = SplitText(names, "-");
  leadingDash = !names.empty() && names.front() == '-' && !split.empty();
  if (leadingDash) split.erase(split.begin());
  return split;
}

int NameCount(std::string_view names) {
  bool leadingDash = false;
  return static_cast<int>(NamesOf(names, leadingDash).size());
}

// The names with only their first `count` kept, written as they were.
std::string FirstNames(std::string_view names, int count) {
  bool leadingDash = false;
  const std::vector<std::string> split = NamesOf(names, leadingDash);
  if (static_cast<int>(split.size()) <= count) return std::string(names);
  std::string kept;
  for (int n = 0; n < count; ++n) {
    if (n > 0 || leadingDash) kept += '-';
    kept += split[static_cast<size_t>(n)];
  }
  return kept;
}

// What the stretches before take from the total: each at most its own bound.
int Taken(int taken, std::string_view names) {
  return std::min(kMaxExtraSkinNamesInSection, taken + std::min(NameCount(names), kMaxExtraSkinNamesPerHero));
}

}  // namespace

std::string BoundedExtraSkinNames(std::string_view configSection, std::string_view heroKey) {
  if (ExtraSkinNames(configSection, heroKey).empty()) return {};
  // The hero's names begin where ExtraSkinNames finds them, after its key and "==".
  const std::string opening = JoinText(heroKey, "==");
  const size_t start = static_cast<size_t>(FindText(configSection, opening, 1, true) - 1) + opening.size();
  int taken = 0;
  for (const NameStretch& stretch : NameStretches(configSection)) {
    const std::string_view names = configSection.substr(stretch.start, stretch.end - stretch.start);
    if (stretch.start == start)
      return FirstNames(names, std::clamp(kMaxExtraSkinNamesInSection - taken, 0, kMaxExtraSkinNamesPerHero));
    taken = Taken(taken, names);
  }
  return {};
}

int ExtraSkinNamesLeftOut(std::string_view configSection) {
  int taken = 0, leftOut = 0;
  for (const NameStretch& stretch : NameStretches(configSection)) {
    const std::string_view names = configSection.substr(stretch.start, stretch.end - stretch.start);
    const int after = Taken(taken, names);
    leftOut += NameCount(names) - (after - taken);
    taken = after;
  }
  return leftOut;
}

void LogExtraSkinNamesLeftOut(std::string_view configSection) {
  const int leftOut = ExtraSkinNamesLeftOut(configSection);
  if (leftOut == 0) return;
  LogLine("remote: the configuration's extra skin names pass their bounds (" +
          std::to_string(kMaxExtraSkinNamesPerHero) + " a hero, " + std::to_string(kMaxExtraSkinNamesInSection) +
          " in all): " + std::to_string(leftOut) + " names are left out");
}

namespace {

// The numbers of a version of dot-separated numbers; nothing for a version of another shape.
std::optional<std::vector<unsigned long>> VersionNumbers(std::string_view version) {
  std::vector<unsigned long> numbers;
  if (version.empty() || version.back() == '.') return std::nullopt;  // SplitText drops a last empty part
  for (const std::string& part : SplitText(version, ".")) {
    if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    numbers.push_back(std::stoul(part));
  }
  if (numbers.empty()) return std::nullopt;
  return numbers;
}

}  // namespace

bool IsNewerVersion(std::string_view latest, std::string_view own) {
  if (latest.empty()) return false;
  auto l = VersionNumbers(latest), o = VersionNumbers(own);
  if (!l || !o) return SameText(latest, own) != 0;
  const size_t parts = std::max(l->size(), o->size());
  l->resize(parts, 0);
  o->resize(parts, 0);
  return *l > *o;
}

bool NeedsVersionQuestion(const RemoteConfig& config) { return IsNewerVersion(config.LatestVersion, kOwnVersion); }

std::string VersionQuestionText(const RemoteConfig& config) {
  return JoinText(GBK("新版本"), config.LatestVersionLabel,
                  GBK("已发布，继续使用当前版本将导致游戏崩溃\r\n是否立即下载最新"), config.LatestVersionLabel,
                  GBK("版本？"));
}

std::string StockTextFromPage(std::string_view pageText) {
  const std::string block = TextBetween(pageText, "txtcont", "<br /></p>");
  const std::string list = TextBetween(block, "<p>", "------");
  return ReplaceAll(list, "<br />", "\r\n", true);
}

}  // namespace talvane
