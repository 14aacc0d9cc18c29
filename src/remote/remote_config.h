#pragma once
// The remote configuration document: the publisher's blog post whose text carries the program's
// switches, the product site's address, the latest version, the catalogues and extra skin names,
// and the stock package list page decoded the same way.

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace talvane {

// A plain HTTP GET: the whole body as bytes, empty on any failure.
using HttpGetFunction = std::function<std::string(const std::string& url)>;

struct RemoteConfig {
  std::string ControlBlock;   // holds ApplyButtonMode and PackSwitch
  std::string CatalogueText;  // the five resource catalogues
  std::string ConfigSection;  // every value below, and the extra skin names
  std::string SiteBase;       // the product site's base address, ending with "/"
  std::string CustomSkinNotice;
  std::string CustomSkinSwitch;    // "y" or "n"
  std::string LatestVersionLabel;  // as shown to the user
  std::string LatestVersion;       // compared with kOwnVersion
  std::string StartupWarning;
  std::string NewsText;  // the news page's address
};

// The page text of a fetched page: its bytes up to the first zero byte, from UTF-8 into GBK.
std::string PageTextFromBytes(std::string_view bytes);

// GET of a page address, decoded as PageTextFromBytes does; empty when the address is empty.
std::string DecodeRemotePage(const std::string& url, const HttpGetFunction& get);

// A GET that tells why it has no body: the whole body, or the reason of the failure.
using PageFetchFunction = std::function<Result<std::string>(const std::string& url)>;

// Whether the publisher's page was had. Only a page that was had says anything about the program:
// without it, no value (no newer version either) is known.
enum class RemotePageState {
  Had,         // fetched; its text may still lack the document
  NoAddress,   // no address is set: nothing was asked
  NotReached,  // the fetch failed (no network, an error status, an empty answer)
};

struct RemotePage {
  RemotePageState state = RemotePageState::NoAddress;
  std::string text;     // the page text (PageTextFromBytes); empty unless Had
  std::string problem;  // why it was not had, for the log (English); empty when Had
};

// The configuration page at `url`, fetched once. An empty answer counts as not reached: no
// publisher's page is empty.
RemotePage FetchRemotePage(const std::string& url, const PageFetchFunction& fetch);

// The short note the window shows, once, when the page was not had: "无法连接发布者页面".
std::string PageNotHadNote();

// The values of a configuration page text (empty values for a page without the document).
RemoteConfig CutRemoteConfig(std::string_view pageText);

// The two switches inside ControlBlock.
std::string ApplyButtonModeOf(std::string_view controlBlock);
std::string PackSwitchOf(std::string_view controlBlock);

// The edition line's text for the program's own executable file name: the value between that
// edition's tags in ConfigSection, or "不可用" for a name outside the edition table.
std::string EditionTextFor(std::string_view configSection, std::string_view executableName);

// Extra skin names for the hero with this key: between key + "==" and "||" + key.
std::string ExtraSkinNames(std::string_view configSection, std::string_view heroKey);

// What the extra skin names of a configuration may add at most: each hero's block gives at most
// kMaxExtraSkinNamesPerHero names, and the whole section at most kMaxExtraSkinNamesInSection,
// counted in the order the names stand (a block past the total gives what is left, or nothing).
// A name is one element of a block split at "-" (a block that begins with "-" has no name before
// it). Names are counted wherever they may stand, after each "==" up to the next "==" or "||", so
// no way of writing a page gets more past the total. However long a page is, one skin panel then
// lists and fetches the pictures of at most 100 skins more than the hero's own, and all panels
// together of at most 2000.
inline constexpr int kMaxExtraSkinNamesPerHero = 100;
inline constexpr int kMaxExtraSkinNamesInSection = 2000;

// The hero's extra skin names within those bounds: ExtraSkinNames with the names past them left
// out and the rest as they stand, ending at an "==" inside the block, which no block of names
// holds.
std::string BoundedExtraSkinNames(std::string_view configSection, std::string_view heroKey);

// How many names of the section the bounds leave out; 0 for a section within them.
int ExtraSkinNamesLeftOut(std::string_view configSection);

// Writes one line to the log when the section's extra skin names pass the bounds, saying how many
// are left out; nothing for a section within them. A front end calls it once for the section it
// has read, so the log tells of a long page once rather than at every panel.
void LogExtraSkinNamesLeftOut(std::string_view configSection);

// Whether `latest` names a newer version than `own`. Versions of dot-separated numbers ("7.13.1",
// "8.0") compare number by number, a missing part counting as 0; a version of another shape is newer
// whenever it differs. An empty `latest` names no version and is never newer.
bool IsNewerVersion(std::string_view latest, std::string_view own);

// Whether the start asks about a newer version: only when the document names one newer than
// kOwnVersion. A page that was not had, or that holds no version, names none, and nothing is asked.
// Also the text of that question.
bool NeedsVersionQuestion(const RemoteConfig& config);
std::string VersionQuestionText(const RemoteConfig& config);

// The stock text of the game's package list from the stock list page's text, one package a line.
std::string StockTextFromPage(std::string_view pageText);

}  // namespace talvane
