/*
 * Builds the demo site's content from a hero roster and a base address. BuildDemoContent fills the
 * fixed configuration fields, then makes kPacksPerKind packs for each resource kind, deriving
 * their names, layouts and addresses from the record number. The lookups search the finished
 * content one entry at a time. The pointers FindPackByFile and FindHero return point into the
 * content's vectors, so they are valid only while that content lives unchanged.
 */
#include "demo_content.h"

#include <cstdint>
#include <cstdio>

#include "demo_stock.h"
#include "hash.h"
#include "remote/catalogue.h"
#include "settings/version.h"
#include "site_paths.h"

namespace talvane::demo {
namespace {

// Pack names per kind. Some hold characters whose second GBK byte is "[", "\" or "]" (嘰 腫 禱 癩
// 歔 嶿 轢), and some hold runs of spaces, so the page carries both through the editor's escapes.
const char* const kMapNames[] = {"嘰嘰喳喳召唤师峡谷", "冰雪  召唤师峡谷", "夜之腫影",  "禱光神殿",
                                 "癩石荒原",           "暮色 嚎哭深渊",    "星空大乱斗"};
const char* const kInterfaceNames[] = {"青铜界面",     "禱金界面", "暗夜界面", "水晶  界面",
                                       "嘰喳春日界面", "歔风界面", "嶿峰界面"};
const char* const kOtherNames[] = {"技能特效包", "击杀音效包", "腫块血条", "小兵换装",
                                   "防御塔换装", "禱告字体",   "轢轮鼠标"};
const char* const kWardNames[] = {"萤火眼", "腫影眼", "禱光眼", "癩蛤蟆眼", "嘰嘰鸟眼", "冰晶 眼", "嶿石眼"};

std::string Hex(std::uint32_t v) {
  char text[16];
  // Zero-padded to eight lowercase hex digits, so every 32-bit value fits the buffer with room to
  // spare.
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

const char* PackName(std::string_view tag, int n) {
  // Record numbers start at 1, so record 1 takes the first name and record 8 would wrap back to
  // it; any tag other than the three named takes a ward name.
  const int i = (n - 1) % 7;
  if (tag == "ditu") return kMapNames[i];
  if (tag == "jiem") return kInterfaceNames[i];
  if (tag == "qita") return kOtherNames[i];
  return kWardNames[i];
}

}  // namespace

std::string_view LayoutName(PackLayout layout) {
  switch (layout) {
    case PackLayout::Direct:
      return "direct";
    case PackLayout::MainBlock:
      return "main";
    case PackLayout::Mirror1:
      return "mirror1";
    case PackLayout::Mirror2:
      return "mirror2";
    case PackLayout::Mirror3:
      return "mirror3";
    case PackLayout::SecondLayout:
      return "second";
  }
  // Reached only for a value outside the enumerators, which then reads as "direct".
  return "direct";
}

DemoContent BuildDemoContent(std::vector<RosterHero> heroes, std::string_view base, const DemoOptions& options) {
  DemoContent c;
  c.base = std::string(base);
  c.heroes = std::move(heroes);
  c.applyButtonMode = "1";
  c.packSwitch = "1";
  c.siteBase = c.base;
  c.customSkinNotice = "自制英雄皮肤由玩家制作，演示站仅供试用。";
  c.customSkinSwitch = "y";
  if (options.otherVersion) {
    c.latestVersion = "7.14.0";
    c.latestVersionLabel = "v7.14.0";
  } else {
    c.latestVersion = std::string(kOwnVersion);
    c.latestVersionLabel = "v" + std::string(kOwnVersion);
  }
  c.startupWarning = options.startupWarning;
  c.hugePictures = options.hugePictures;
  c.newsAddress = c.base + std::string(kNoticePagePath);
  c.editions = {
      {"<talvane>", "</talvane>", "Talvane 演示版 "}, {"<orml>", "</orml>", "Orrimel 演示版 "},
      {"<qssa>", "</qssa>", "Quessa 演示版 "},        {"<brvn>", "</brvn>", "Brevin 演示版 "},
      {"<ulmr>", "</ulmr>", "Ulmora 演示版 "},        {"<pntl>", "</pntl>", "Pentrel 演示版 "},
      {"<zeffin>", "</zeffin>", "Zeffin 演示版 "},    {"<kstv>", "</kstv>", "Kestiv 演示版 "},
  };

  // Extra skins for the first three heroes: one or two names each, beyond the roster's own.
  const char* const extraNames[] = {"-腫影限定", "-禱光至尊-嘰喳春日", "-癩石传说"};
  // With fewer than three heroes, only as many entries are added as there are heroes.
  for (size_t i = 0; i < c.heroes.size() && i < 3; ++i) c.extraSkins.push_back({c.heroes[i].key, extraNames[i]});

  for (const ResourceKind& kind : kResourceKinds) {
    for (int n = 1; n <= kPacksPerKind; ++n) {
      DemoPack p;
      p.sectionTag = std::string(kind.sectionTag);
      p.number = n;
      p.fileName = std::string(kind.filePrefix) + std::to_string(n) + ".zip";
      if (kind.hasHeroKey) {
        // Heroes repeat by record number: with three heroes, record 4 takes the first one. With no
        // heroes the key is "Demo" and the name starts with a placeholder hero name.
        const RosterHero* hero = c.heroes.empty() ? nullptr : &c.heroes[(n - 1) % c.heroes.size()];
        p.heroKey = hero ? hero->key : "Demo";
        p.name = (hero ? hero->displayName : std::string("演示英雄")) + " 自制皮肤" + std::to_string(n);
      } else {
        p.name = PackName(kind.sectionTag, n);
      }
      // Six layouts over seven records: records 1 to 6 take Direct through SecondLayout, and
      // record 7 is Direct again.
      p.layout = kPackLayouts[(n - 1) % std::size(kPackLayouts)];
      p.previewUrl = c.base + std::string(kPreviewPath) + p.sectionTag + "/" + std::to_string(n) + ".jpg";
      if (p.layout == PackLayout::Direct) {
        p.packUrl = c.base + std::string(kPackPath) + p.fileName;
        p.fileUrl = p.packUrl;
      } else {
        // The page address carries the manual download's id after the marker.
        const std::string id = std::string(kind.filePrefix) + std::to_string(n);
        p.packUrl = c.base + std::string(kFileHostPath) + std::string(LayoutName(p.layout)) + "/f" +
                    std::string(kManualDownloadMarker) + id;
        p.fileUrl = c.base + std::string(kFileHostDownloadPath) + p.fileName;
        // Both cookies come from the file name alone, the second with "#vid1" appended before
        // hashing.
        p.vid = Hex(StableHash(p.fileName));
        p.vid1 = Hex(StableHash(p.fileName + "#vid1"));
      }
      c.packs.push_back(std::move(p));
    }
  }

  for (std::string_view line : kStockLines) c.stockLines.emplace_back(line);

  // Fourteen free heroes (the program shows all but the last four), repeating a short roster.
  for (size_t i = 0; i < 14 && !c.heroes.empty(); ++i) {
    // With three heroes the fourteen entries are numbered "1", "2", "3", "1", … by roster
    // position, so numbers and keys repeat.
    const size_t at = i % c.heroes.size();
    c.freeHeroes.emplace_back(std::to_string(at + 1), c.heroes[at].key);
  }
  return c;
}

const DemoPack* FindPackByFile(const DemoContent& content, std::string_view fileName) {
  for (const DemoPack& p : content.packs) {
    if (p.fileName == fileName) return &p;
  }
  return nullptr;
}

const RosterHero* FindHero(const DemoContent& content, std::string_view key) {
  for (const RosterHero& h : content.heroes) {
    if (h.key == key) return &h;
  }
  return nullptr;
}

std::vector<std::string> AllSkinNames(const DemoContent& content, const RosterHero& hero) {
  std::vector<std::string> names = hero.skins;
  for (const DemoExtraSkins& extra : content.extraSkins) {
    if (extra.heroKey != hero.key) continue;
    // Splits "-a-b" into "a" and "b". Each pass drops one leading dash and takes the text up to
    // the next dash, keeping that dash in rest for the next pass.
    std::string_view rest = extra.names;
    while (!rest.empty()) {
      if (rest.front() == '-') rest.remove_prefix(1);
      const size_t dash = rest.find('-');
      names.emplace_back(rest.substr(0, dash));
      rest = dash == std::string_view::npos ? std::string_view{} : rest.substr(dash);
    }
  }
  return names;
}

}  // namespace talvane::demo
