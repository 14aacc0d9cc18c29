#pragma once
// Everything the demo site says, as structured values: the remote configuration's fields, the
// catalogues, the stock list, the free heroes. The pages are rendered from these values, and the
// tests compare what the program decodes from the pages with them.
//
// Texts here are UTF-8, as the pages are served; the program sees them as GBK after its decoding.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "roster.h"

namespace talvane::demo {

// How a pack's address reaches the program.
enum class PackLayout {
  Direct,        // a ".zip" link
  MainBlock,     // a file host's page with the main download block
  Mirror1,       // no main block; mirrors "aImg2", "aImg3" and "aImg4"
  Mirror2,       // no main block; mirrors "aImg3" and "aImg4"
  Mirror3,       // no main block; mirror "aImg4" only
  SecondLayout,  // the second page layout ("下載地址一")
};

inline constexpr PackLayout kPackLayouts[] = {PackLayout::Direct,  PackLayout::MainBlock, PackLayout::Mirror1,
                                              PackLayout::Mirror2, PackLayout::Mirror3,   PackLayout::SecondLayout};

// The name of a layout in the file host's addresses ("direct", "main", "mirror1", …).
std::string_view LayoutName(PackLayout layout);

struct DemoPack {
  std::string sectionTag;  // the kind's catalogue section, e.g. "ditu"
  int number = 0;          // the record number, from 1
  std::string name;        // shown on the list
  std::string heroKey;     // custom hero skins only
  std::string fileName;    // <prefix><n>.zip, the name the program stores it under
  PackLayout layout = PackLayout::Direct;
  std::string previewUrl;
  std::string packUrl;    // a ".zip" link or the file host's page
  std::string fileUrl;    // where the zip itself is served (behind the cookies for a file host)
  std::string vid, vid1;  // the cookies the file host's page sets (empty for a direct link)
};

struct DemoEdition {
  std::string opening, closing, text;
};

struct DemoExtraSkins {
  std::string heroKey, names;  // names starts with "-"
};

struct DemoContent {
  std::string base;  // "http://127.0.0.1:PORT/"
  std::string applyButtonMode, packSwitch;
  std::string siteBase, customSkinNotice, customSkinSwitch;
  std::string latestVersionLabel, latestVersion, startupWarning, newsAddress;
  std::vector<DemoEdition> editions;
  std::vector<DemoExtraSkins> extraSkins;
  std::vector<DemoPack> packs;  // every kind, section by section, records in order
  std::vector<std::string> stockLines;
  std::vector<std::pair<std::string, std::string>> freeHeroes;  // number, key
  std::vector<RosterHero> heroes;
  bool hugePictures = false;  // previews and skin pictures are small files that decode huge
};

struct DemoOptions {
  bool otherVersion = false;   // announce a newer version than the program's, so it asks
  std::string startupWarning;  // shown by the program at start when not empty
  bool hugePictures = false;   // serve HugePicture (huge_picture.h) for every preview and skin picture
};

// Records per kind in the catalogues.
inline constexpr int kPacksPerKind = 7;

DemoContent BuildDemoContent(std::vector<RosterHero> heroes, std::string_view base, const DemoOptions& options = {});

// The pack served under a file name ("ditu3.zip"), or nullptr.
const DemoPack* FindPackByFile(const DemoContent& content, std::string_view fileName);

// The hero with this key, or nullptr.
const RosterHero* FindHero(const DemoContent& content, std::string_view key);

// Skin names of a hero as the program lists them: its own, then the extra names of the document.
std::vector<std::string> AllSkinNames(const DemoContent& content, const RosterHero& hero);

}  // namespace talvane::demo
