#include "remote/remote_config.h"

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

bool NeedsVersionQuestion(const RemoteConfig& config) { return SameText(config.LatestVersion, kOwnVersion) != 0; }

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
