// Feeds the remote configuration decoding a page, with an executable name and a hero key for the
// edition and extra-skin lookups. Input layout: the executable name, the hero key and the page's
// bytes, separated by NUL bytes (the page goes on to the end).
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "remote/remote_config.h"
#include "settings/version.h"
#include "text/marker_text.h"

namespace {

using talvane::fuzz::Check;

// The text with every ASCII letter that begins a character in the other case; the bytes of
// two-byte characters stay.
std::string SwapAsciiCase(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c >= 0x80) {
      ++i;
      continue;
    }
    if (c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 32);
    if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
  }
  return out;
}

bool Holds(std::string_view text, std::string_view part) { return talvane::FindText(text, part, 1, true) != -1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvane;
  const auto parts = fuzz::NulSeparated(data, size, 3);
  const std::string_view exe = parts[0], heroKey = parts[1], bytes = parts[2];

  const std::string page = PageTextFromBytes(bytes);
  Check(page.find('\0') == std::string::npos);

  const RemoteConfig c = CutRemoteConfig(page);
  // "&gt;" is the last escape undone and nothing it leaves spells it again, so no value holds one.
  for (const std::string* v :
       {&c.ControlBlock, &c.CatalogueText, &c.ConfigSection, &c.SiteBase, &c.CustomSkinNotice, &c.CustomSkinSwitch,
        &c.LatestVersionLabel, &c.LatestVersion, &c.StartupWarning, &c.NewsText}) {
    Check(!Holds(*v, "&gt;"));
  }
  (void)ApplyButtonModeOf(c.ControlBlock);
  (void)PackSwitchOf(c.ControlBlock);
  // No version, or the program's own, is never asked about.
  if (c.LatestVersion.empty() || c.LatestVersion == kOwnVersion) Check(!NeedsVersionQuestion(c));
  (void)VersionQuestionText(c);

  // Hero keys match without letter case.
  const std::string names = ExtraSkinNames(c.ConfigSection, heroKey);
  Check(names.size() <= c.ConfigSection.size());
  Check(ExtraSkinNames(c.ConfigSection, SwapAsciiCase(heroKey)) == names);
  // Within the bounds the names are the first of the block, at most 100 of them.
  const std::string bounded = BoundedExtraSkinNames(c.ConfigSection, heroKey);
  Check(std::string_view(names).starts_with(bounded));
  Check(BoundedExtraSkinNames(c.ConfigSection, SwapAsciiCase(heroKey)) == bounded);
  const std::vector<std::string> split = SplitText(bounded, "-");
  Check(split.size() <= static_cast<size_t>(kMaxExtraSkinNamesPerHero) + (bounded.starts_with("-") ? 1 : 0));
  Check(ExtraSkinNamesLeftOut(c.ConfigSection) >= 0);

  // A Linux command name ignores letter case; a Windows name and the bare name of one edition give
  // the same line.
  const std::string edition = EditionTextFor(c.ConfigSection, exe);
  if (!Holds(exe, ".exe")) Check(EditionTextFor(c.ConfigSection, SwapAsciiCase(exe)) == edition);
  for (std::string_view name : {"Talvane", "Pentrel", "Kestiv"}) {
    const std::string line = EditionTextFor(c.ConfigSection, name);
    Check(EditionTextFor(c.ConfigSection, JoinText(name, ".exe")) == line);
    Check(EditionTextFor(c.ConfigSection, SwapAsciiCase(name)) == line);
  }

  // Every "<br />" of the stock list became a line break.
  const std::string stock = StockTextFromPage(page);
  Check(!Holds(stock, "<br />"));
  return 0;
}
