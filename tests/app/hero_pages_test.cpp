// The hero page and the skin panel on the fake toolkit, over a real cc.edb of a small roster.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "app/app_state.h"
#include "app/applied_badge.h"
#include "app/hero_page.h"
#include "app/main_window.h"
#include "app/skin_colours.h"
#include "app/skin_panel.h"
#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "heroes/skin_list.h"
#include "platform/files.h"
#include "platform/http_get.h"
#include "platform/ini.h"
#include "tests/support/fake_message_boxes.h"
#include "tests/support/fake_toolkit.h"
#include "tests/support/held_answer.h"
#include "tests/support/hero_table_fixture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/png_pixels.h"
#include "tests/support/temp_folder.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;
using testing::RosterLine;

// Records 1 to 3 are named heroes; 4 to 129 fill the table; 130 is a support hero past record 126.
std::vector<RosterHero> Roster() {
  std::vector<RosterHero> heroes = {
      RosterLine("Annie | 黑暗之女—安妮 | 黑暗之女-哥特-小红帽-仙境 | mage"),
      RosterLine("Garen | 德玛西亚之力—盖伦 | 德玛西亚之力-钢铁军团 | fighter,tank"),
      RosterLine("Ezreal | 探险家—Ezreal | 探险家 | marksman"),
  };
  for (int i = 4; i <= 129; ++i) heroes.push_back(RosterLine("F" + std::to_string(i) + " | 称号—名字 | 皮肤 | tank"));
  heroes.push_back(RosterLine("Yuumi | 魔法猫咪—悠米 | 魔法猫咪 | support"));
  // A damaged table's key, which would name files beside the picture folders.
  heroes[3].key = "..\\planted";
  heroes[3].skinNames = GBK("甲-乙");
  return heroes;
}

std::string Jpeg(const std::string& what) { return "\xFF\xD8\xFF\xE0 " + what; }

struct HeroPages : ::testing::Test {
  FakeToolkit ui;
  AppState app;
  TempFolder program, game;
  std::map<std::string, std::string> pages;  // what the plain GET answers; anything else is empty
  std::map<std::string, int> asked;
  std::mutex pagesMutex;  // the GET runs on workers too

  void SetUp() override {
    for (const char* dir : {"t", "x", "d"}) fs::create_directories(program.host / dir);
    fs::create_directories(game.host / "Game" / "Logz");
    fs::create_directories(game.host / "Cross");
    std::ofstream(program.host / "t" / "Annie_Square_0.jpg", std::ios::binary) << "icon Annie";
    std::ofstream(program.host / "t" / "Garen_Square_0.jpg", std::ios::binary) << "icon Garen";
    const std::string db = HeroDatabasePath(program.program);
    ASSERT_TRUE(BuildHeroDatabase(Roster(), db, testing::TestHeroDbPassword().Reveal()));
    testing::FakeMessageBoxes boxes;
    ASSERT_TRUE(app.heroes.Open(db, testing::TestHeroDbPassword(), boxes));

    app.ProgramDir = program.program;
    app.GameRoot.Set(game.program);
    app.ApplyButtonMode.Set("1");
    app.settings.skinPictureSite = "http://site/";
    app.settings.itemShopPage = "http://shop/";
    app.services.ui = &ui;
    app.services.httpGet = [this](const std::string& url) {
      std::lock_guard lock(pagesMutex);
      ++asked[url];
      return pages.count(url) ? pages[url] : std::string();
    };
    app.services.openInBrowser = [this](std::string_view address) {
      opened.emplace_back(address);
      return true;
    };
    BuildMainWindow(app);
  }
  // The workers use the fixture's members: they end before those go.
  void TearDown() override { app.workers.JoinAll(std::chrono::seconds(30)); }

  // What the UI thread does once the workers are done: it takes up what they handed over.
  void Settle() {
    EXPECT_TRUE(app.workers.JoinAll(std::chrono::seconds(30)).empty());
    ui.RunPostedCalls();
  }
  int Asked(const std::string& url) {
    std::lock_guard lock(pagesMutex);
    return asked.count(url) ? asked[url] : 0;
  }
  // The bytes of the picture in a list item's cell; empty for none.
  std::string CellPicture(const FakeToolkit::Widget& list, int item, int cell) {
    const auto& pictures = list.items.at(static_cast<size_t>(item - 1)).pictures;
    if (!pictures.count(cell)) return {};
    return ui.widget(pictures.at(cell).first).images.at(static_cast<size_t>(pictures.at(cell).second));
  }
  // The size the picture in a list item's cell was added to its image list for.
  Size CellPictureShownAt(const FakeToolkit::Widget& list, int item, int cell) {
    const auto& picture = list.items.at(static_cast<size_t>(item - 1)).pictures.at(cell);
    return ui.widget(picture.first).imageSizes.at(static_cast<size_t>(picture.second));
  }

  FakeToolkit::Widget& Grid() { return ui.widget(app.main.heroGrid); }
  FakeToolkit::Widget& SkinList() { return ui.widget(app.main.skinList); }
  std::vector<int> GridRecords() {
    std::vector<int> records;
    for (const auto& item : Grid().items) records.push_back(std::stoi(item.texts.at(3)));
    return records;
  }
  bool GridBadge(int item) { return Grid().items.at(static_cast<size_t>(item - 1)).pictures.count(4) > 0; }
  bool SkinMark(int item) { return SkinList().items.at(static_cast<size_t>(item - 1)).pictures.count(2) > 0; }
  int PanelLeft() { return ui.ControlRect(app.main.skinPanel).x; }
  // Runs a timer until it stops (at most `limit` ticks), as the toolkit would.
  int RunTimer(ControlId timer, int limit = 200) {
    int ticks = 0;
    while (ui.widget(timer).timerPeriod > 0 && ticks < limit) {
      ui.Fire(timer, EventKind::TimerTick);
      ++ticks;
    }
    return ticks;
  }
  std::pair<double, double> Fields(int record) {
    HeroCursor cursor = app.heroes.Lock();
    cursor.GoTo(record);
    return {cursor.ReadNumber(kAppliedSkin), cursor.ReadNumber(kAppliedIndex)};
  }
  void SetApplied(int record, int skin) {
    HeroCursor cursor = app.heroes.Lock();
    cursor.GoTo(record);
    ASSERT_TRUE(cursor.SetAppliedSkin(skin));
  }
  std::vector<std::string> opened;

  // The preview shows the placeholder: a picture of the preview's place in the screen's pixels,
  // opaque, on which the skin's text would read.
  bool ShowsPlaceholder() {
    const testing::PngPixels png = testing::DecodePng(ui.widget(app.main.skinPreview).picture);
    const std::uint32_t ratio = static_cast<std::uint32_t>(ui.pixelRatio);
    if (!png.error.empty() || png.width != 824 * ratio || png.height != 493 * ratio) return false;
    for (size_t at = 0; at < png.rgba.size(); at += 4) {
      const Rgba pixel{static_cast<std::uint8_t>(png.rgba[at]), static_cast<std::uint8_t>(png.rgba[at + 1]),
                       static_cast<std::uint8_t>(png.rgba[at + 2]), static_cast<std::uint8_t>(png.rgba[at + 3])};
      if (pixel.alpha != 255 || ContrastRatio(kSkinText, pixel) < 4.5) return false;
    }
    return true;
  }
};

TEST_F(HeroPages, EachViewSetsUpItsOwnTemplate) {
  SetApplied(2, 2);
  SetApplied(3, 1);
  FillAllHeroes(app);
  ASSERT_EQ(Grid().items.size(), 130u);
  EXPECT_EQ(Grid().itemWidth, 100);
  EXPECT_EQ(Grid().itemHeight, 120);
  EXPECT_EQ(Grid().itemGap, 5);
  ASSERT_EQ(Grid().cells.size(), 4u);
  EXPECT_EQ(Grid().cells[2].place, (Rect{0, 10, 5, 1}));
  EXPECT_EQ(Grid().items[0].texts.at(1), GBK("黑暗之女"));
  EXPECT_EQ(Grid().items[0].texts.at(3), "1");
  EXPECT_TRUE(Grid().items[0].pictures.count(2));   // Annie's icon
  EXPECT_FALSE(Grid().items[2].pictures.count(2));  // Ezreal has no icon file: an empty picture
  EXPECT_TRUE(GridBadge(2));                        // skin 2 applied
  EXPECT_FALSE(GridBadge(3));                       // skin 1 is no applied skin
  EXPECT_FALSE(GridBadge(1));
  EXPECT_EQ(ui.widget(app.HeroIconList).images.size(), 3u);     // the badge and two icons
  EXPECT_EQ(CellPictureShownAt(Grid(), 1, 2), (Size{80, 80}));  // each kept at its cell's size
  EXPECT_EQ(CellPictureShownAt(Grid(), 2, 4), (Size{40, 20}));

  ui.Fire(app.main.categoryButtons[1], EventKind::Clicked);  // fighters
  EXPECT_EQ(GridRecords(), (std::vector<int>{2}));
  ASSERT_EQ(Grid().cells.size(), 3u);  // no badge element
  EXPECT_EQ(Grid().cells[2].place, (Rect{0, 10, 100, 20}));
  EXPECT_FALSE(GridBadge(1));
}

// On the dark skin every text the lists draw reaches 4.5:1, and the record number, the program's
// own, draws in no colour at all, in every view.
TEST_F(HeroPages, TheListsTextsAreLegibleOnTheSkinAndTheRecordNumberIsUnseen) {
  const auto legible = [](const FakeToolkit::Widget& list, std::set<size_t> unseen) {
    for (size_t c = 0; c < list.cells.size(); ++c) {
      const FakeToolkit::Cell& cell = list.cells[c];
      if (cell.picture) continue;
      if (unseen.count(c + 1)) {
        EXPECT_EQ(cell.color.alpha, 0) << "cell " << c + 1;
      } else {
        EXPECT_EQ(cell.color.alpha, 255) << "cell " << c + 1;
        EXPECT_GE(ContrastRatio(cell.color, kSkinListSurface), 4.5) << "cell " << c + 1;
      }
    }
  };
  FillAllHeroes(app);
  legible(Grid(), {3});
  ui.Fire(app.main.categoryButtons[1], EventKind::Clicked);
  legible(Grid(), {3});
  app.settings.freeHeroScript = "http://game/biz/hero/free.js";
  pages[app.settings.freeHeroScript] =
      R"(LOLherojs.free={"keys":{"1":"K1","2":"K2","3":"K3","4":"K4","5":"K5"},"data":{}})";
  FillWeeklyFree(app);
  Settle();
  ASSERT_EQ(ui.widget(app.main.freeHeroList).items.size(), 1u);
  legible(ui.widget(app.main.freeHeroList), {});
  EXPECT_LT(ContrastRatio(Rgba{0, 0, 0, 255}, kSkinListSurface), 4.5);  // what the names were drawn in
}

TEST_F(HeroPages, EachIconGoesToItsOwnHerosItem) {
  std::ofstream(program.host / "t" / "Yuumi_Square_0.jpg", std::ios::binary)
      << "icon Yuumi";  // after many heroes without one
  FillAllHeroes(app);
  const std::vector<std::string>& images = ui.widget(app.HeroIconList).images;
  struct Case {
    int item;
    std::string icon;  // empty: none
  } cases[] = {{1, "icon Annie"}, {2, "icon Garen"}, {3, ""}, {129, ""}, {130, "icon Yuumi"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const auto& pictures = Grid().items.at(static_cast<size_t>(c.item - 1)).pictures;
    ASSERT_EQ(pictures.count(2), c.icon.empty() ? 0u : 1u);
    if (c.icon.empty()) continue;
    EXPECT_EQ(pictures.at(2).first, app.HeroIconList);
    EXPECT_EQ(images.at(static_cast<size_t>(pictures.at(2).second)), c.icon);
  }
  EXPECT_EQ(images.size(), 4u);  // the badge and the three icons
}

TEST_F(HeroPages, CategoryButtonsCoverTheWholeTableAndPressOnlyThemselves) {
  app.HomePanel = ui.CreateWindow({"HomePanel", "", "", 848, 496});
  ui.ShowWindow(app.HomePanel, true);
  ui.SetCurrentPage(app.main.tab, 3);
  ui.Fire(app.main.categoryButtons[6], EventKind::Clicked);  // 辅助
  EXPECT_EQ(GridRecords(), (std::vector<int>{130}));
  EXPECT_EQ(ui.CurrentPage(app.main.tab), 1);
  EXPECT_EQ(ui.ControlRect(app.main.marker).y, 115);
  EXPECT_FALSE(ui.widget(app.HomePanel).visible);
  for (int b = 0; b < 7; ++b) EXPECT_EQ(ui.IsPressed(app.main.categoryButtons[static_cast<size_t>(b)]), b == 6);

  ui.Fire(app.main.categoryButtons[0], EventKind::Clicked);  // 全部
  EXPECT_EQ(Grid().items.size(), 130u);
  EXPECT_TRUE(ui.IsPressed(app.main.categoryButtons[0]));
  EXPECT_FALSE(ui.IsPressed(app.main.categoryButtons[6]));
  EXPECT_EQ(ui.Text(app.main.categoryButtons[1]), GBK(" 战士"));
}

TEST_F(HeroPages, SearchFindsByNameKeyOrPinyinAndSaysInPlaceWhenNothingMatches) {
  struct Case {
    std::string text;
    std::vector<int> records;  // empty: no match, the note over an empty grid
  };
  const Case cases[] = {
      {GBK("黑暗"), {1}}, {GBK("盖伦"), {2}}, {"Ezreal", {3}},    {"ezreal", {3}},     {"GAREN", {2}},
      {"anni", {1}},      {"dmxy", {2}},      {"moFaMao", {130}}, {GBK("无此人"), {}}, {"qqqq", {}},
  };
  ui.Fire(app.main.categoryButtons[2], EventKind::Clicked);  // 法师
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ui.SetText(app.main.searchBox, c.text);
    ui.Fire(app.main.searchBox, EventKind::KeyPressed, 13);
    EXPECT_TRUE(ui.messages().empty()) << "no message box, found or not";
    EXPECT_EQ(GridRecords(), c.records);
    EXPECT_EQ(Grid().cells.size(), 3u);
    EXPECT_EQ(ui.IsVisible(app.main.searchNote), c.records.empty());
    if (c.records.empty()) {
      EXPECT_EQ(ui.Text(app.main.searchNote), GBK("没有找到匹配的英雄"));
      EXPECT_TRUE(ui.widget(app.main.searchBox).focused) << "the text is there to be put right";
      EXPECT_EQ(ui.Text(app.main.searchBox), c.text);
    } else {
      EXPECT_TRUE(ui.widget(app.main.heroGrid).focused) << "the arrows and Enter go on in the grid";
    }
    // A search's result is no category: no button shows pressed.
    for (ControlId b : app.main.categoryButtons) EXPECT_FALSE(ui.IsPressed(b));
  }
  // The search button does the same, from any page; a result hides the note again.
  ui.SetCurrentPage(app.main.tab, 4);
  ui.SetText(app.main.searchBox, GBK("安妮"));
  ui.Fire(app.main.searchButton, EventKind::Clicked);
  EXPECT_EQ(ui.CurrentPage(app.main.tab), 1);
  EXPECT_EQ(GridRecords(), (std::vector<int>{1}));
  EXPECT_EQ(Grid().items[0].texts.at(1), GBK("黑暗之女"));  // the part before "—", though the match is after it
  EXPECT_FALSE(ui.IsVisible(app.main.searchNote));
}

TEST_F(HeroPages, TheCategoryButtonsTellWhatTheGridShows) {
  const auto pressed = [&] {
    std::vector<int> buttons;
    for (int b = 1; b <= 7; ++b)
      if (ui.IsPressed(app.main.categoryButtons[static_cast<size_t>(b - 1)])) buttons.push_back(b);
    return buttons;
  };
  FillAllHeroes(app);  // as the start fills the grid
  EXPECT_EQ(pressed(), std::vector<int>{1});
  FillCategory(app, kRoleSupport);
  EXPECT_EQ(pressed(), std::vector<int>{7});

  ui.SetText(app.main.searchBox, GBK("无此人"));
  SearchHeroes(app);
  EXPECT_TRUE(pressed().empty());
  // Choosing a category ends the search: its note goes, the box shows its prompt again.
  ui.Fire(app.main.categoryButtons[4], EventKind::Clicked);  // 坦克
  EXPECT_EQ(pressed(), std::vector<int>{5});
  EXPECT_FALSE(ui.IsVisible(app.main.searchNote));
  EXPECT_EQ(ui.Text(app.main.searchBox), GBK("搜索英雄"));
  EXPECT_EQ(GridRecords().size(), 127u);  // Garen and the 126 fillers

  ui.SetText(app.main.searchBox, "annie");
  SearchHeroes(app);
  EXPECT_EQ(GridRecords(), std::vector<int>{1});
  EXPECT_TRUE(pressed().empty());
  ui.Fire(app.main.categoryButtons[0], EventKind::Clicked);
  EXPECT_EQ(pressed(), std::vector<int>{1});
  EXPECT_EQ(GridRecords().size(), 130u);
}

TEST_F(HeroPages, ThePromptOrAnEmptyBoxOnlyEmptiesAndFocusesTheBox) {
  FillCategory(app, kRoleMage);
  for (const std::string& text : {GBK("搜索英雄"), std::string()}) {
    ui.SetText(app.main.searchBox, text);
    ui.Fire(app.main.searchBox, EventKind::KeyPressed, 13);
    EXPECT_EQ(ui.Text(app.main.searchBox), "");
    EXPECT_TRUE(ui.widget(app.main.searchBox).focused);
    EXPECT_EQ(GridRecords(), (std::vector<int>{1}));  // the grid unchanged
  }
  EXPECT_TRUE(ui.messages().empty());
  ui.SetText(app.main.searchBox, "abc");
  ui.Fire(app.main.searchBox, EventKind::KeyPressed, 65);  // any other key: nothing
  EXPECT_EQ(GridRecords(), (std::vector<int>{1}));
  ui.Fire(app.main.searchBox, EventKind::Clicked);
  EXPECT_EQ(ui.Text(app.main.searchBox), "");
}

TEST_F(HeroPages, TheFreeStripShowsAllButTheLastFourEntries) {
  app.settings.freeHeroScript = "http://game/biz/hero/free.js";
  auto script = [](int n) {
    std::string keys;
    for (int i = 1; i <= n; ++i)
      keys += (i > 1 ? "," : "") + ("\"" + std::to_string(i) + "\":\"K" + std::to_string(i) + "\"");
    return "LOLherojs.free={\"keys\":{" + keys + "},\"data\":{}}";
  };
  std::ofstream(program.host / "t" / "K2_Square_0.jpg", std::ios::binary) << "icon K2";
  pages[app.settings.freeHeroScript] = script(14);
  FillWeeklyFree(app);
  Settle();
  const auto& strip = ui.widget(app.main.freeHeroList);
  ASSERT_EQ(strip.items.size(), 10u);
  EXPECT_EQ(strip.itemWidth, 50);
  EXPECT_EQ(strip.items[0].texts.at(1), "K1");
  EXPECT_FALSE(strip.items[0].pictures.count(2));  // no icon: the key shows
  EXPECT_TRUE(strip.items[1].pictures.count(2));
  EXPECT_EQ(strip.items[9].texts.at(1), "K10");

  pages[app.settings.freeHeroScript] = script(4);
  FillWeeklyFree(app);
  Settle();
  EXPECT_TRUE(ui.widget(app.main.freeHeroList).items.empty());
  pages.erase(app.settings.freeHeroScript);  // the fetch fails
  FillWeeklyFree(app);
  Settle();
  EXPECT_TRUE(ui.widget(app.main.freeHeroList).items.empty());
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(HeroPages, ThePanelOpensPicksAndSlidesInWholeSteps) {
  SetApplied(1, 3);
  FillAllHeroes(app);
  pages["http://site/html/yxpic/Annie_2.jpg"] = Jpeg("thumb 2");
  pages["http://site/html/yxpic/Annie_Splash_2.jpg"] = Jpeg("splash 2");
  std::ofstream(program.host / "d" / "Annie_Splash_0.jpg", std::ios::binary) << Jpeg("splash 0");

  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 1);
  EXPECT_EQ(app.CurrentHero.key, "Annie");
  EXPECT_EQ(app.CurrentHero.record, 1);
  EXPECT_EQ(ui.Text(app.main.heroNameLabel), GBK("黑暗之女—安妮"));
  ASSERT_EQ(SkinList().items.size(), 4u);
  EXPECT_EQ(SkinList().selected, 3);
  EXPECT_TRUE(SkinMark(3));
  EXPECT_FALSE(SkinMark(1));
  EXPECT_EQ(ui.Text(app.main.skinNameLabel), GBK("小红帽"));
  EXPECT_EQ(ui.widget(app.main.flashTimer).timerPeriod, 160);
  // The splash of skin 3 is not on disk yet: the preview shows the placeholder until the worker's.
  EXPECT_TRUE(ShowsPlaceholder());
  Settle();
  EXPECT_EQ(ui.widget(app.main.skinPreview).picture, Jpeg("splash 2"));
  EXPECT_EQ(CellPicture(SkinList(), 3, 1), Jpeg("thumb 2"));
  for (int item : {1, 2, 4}) EXPECT_EQ(CellPicture(SkinList(), item, 1), "") << "the site had no picture";
  for (int n = 0; n < 4; ++n) EXPECT_EQ(Asked("http://site/html/yxpic/Annie_" + std::to_string(n) + ".jpg"), 1);

  EXPECT_EQ(PanelLeft(), 1016);
  EXPECT_EQ(RunTimer(app.main.expandTimer), (1016 - 168) / 16);
  EXPECT_EQ(PanelLeft(), 168);
  EXPECT_TRUE(ui.widget(app.main.shield).visible);
  EXPECT_TRUE(ui.widget(app.main.skinList).focused);

  ui.Fire(app.main.skinList, EventKind::ItemClicked, 2);
  EXPECT_EQ(app.PickedSkin, 2);
  EXPECT_EQ(ui.Text(app.main.skinNameLabel), GBK("哥特"));

  ui.Fire(app.main.collapseButton, EventKind::Clicked);
  EXPECT_EQ(ui.widget(app.main.flashTimer).timerPeriod, 0);
  RunTimer(app.main.collapseTimer);
  EXPECT_EQ(PanelLeft(), 1032);
  EXPECT_FALSE(ui.widget(app.main.shield).visible);
  EXPECT_TRUE(ui.widget(app.main.heroGrid).focused);

  // Another hero: no pick, the default skin; and back to the first, no second fetch of what is on
  // disk, nor, within the hold-off, of what the site did not have.
  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 2);
  EXPECT_EQ(app.PickedSkin, 0);
  EXPECT_EQ(SkinList().selected, 1);
  EXPECT_EQ(ui.Text(app.main.skinNameLabel), GBK("默认皮肤"));
  RunTimer(app.main.expandTimer);
  EXPECT_EQ(PanelLeft(), 168);
  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 1);
  Settle();
  EXPECT_EQ(CellPicture(SkinList(), 3, 1), Jpeg("thumb 2")) << "from the cache, at once";
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(Asked("http://site/html/yxpic/Annie_" + std::to_string(n) + ".jpg"), 1);
    EXPECT_EQ(Asked("http://site/html/yxpic/Annie_Splash_" + std::to_string(n) + ".jpg"), n == 0 ? 0 : 1);
  }
}

// The first opening draws before any fetch: where the splash is still to come the placeholder
// stands in for it, until the picture comes, or, when nothing can come, the preview is empty.
TEST_F(HeroPages, TheFirstOpeningShowsAPlaceholderUntilTheSplashComes) {
  enum class Shown { Placeholder, Splash, Nothing };
  struct Case {
    const char* name;
    int ratio;
    bool onDisk, onSite, siteSet;
    Shown before, after;
  } cases[] = {
      {"fetched", 1, false, true, true, Shown::Placeholder, Shown::Splash},
      {"fetched at twice the pixels", 2, false, true, true, Shown::Placeholder, Shown::Splash},
      {"the site has none", 1, false, false, true, Shown::Placeholder, Shown::Nothing},
      {"already on disk", 1, true, true, true, Shown::Splash, Shown::Splash},
      {"no site to fetch from", 1, false, true, false, Shown::Nothing, Shown::Nothing},
  };
  FillAllHeroes(app);
  int hero = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case a hero of its own, opened for the first time.
    const int item = 5 + hero++;
    const std::string key = "F" + std::to_string(item);
    ASSERT_EQ(GridRecords().at(static_cast<size_t>(item - 1)), item);
    ui.pixelRatio = c.ratio;
    app.settings.skinPictureSite = c.siteSet ? "http://site/" : "";
    if (c.onSite) pages["http://site/html/yxpic/" + key + "_Splash_0.jpg"] = Jpeg("splash of " + key);
    if (c.onDisk)
      std::ofstream(program.host / "d" / (key + "_Splash_0.jpg"), std::ios::binary) << Jpeg("splash of " + key);
    const auto expect = [&](Shown shown) {
      const std::string& picture = ui.widget(app.main.skinPreview).picture;
      switch (shown) {
        case Shown::Placeholder:
          EXPECT_TRUE(ShowsPlaceholder());
          break;
        case Shown::Splash:
          EXPECT_EQ(picture, Jpeg("splash of " + key));
          break;
        case Shown::Nothing:
          EXPECT_EQ(picture, "");
          break;
      }
    };
    ui.Fire(app.main.heroGrid, EventKind::ItemClicked, item);
    ASSERT_EQ(app.CurrentHero.key, key);
    expect(c.before);
    Settle();
    expect(c.after);
  }
}

// The names lie over the splash: on a backdrop that keeps them readable whatever the picture
// under it, at a size that reads.
TEST_F(HeroPages, TheNamesOverTheSplashHaveABackdropAndAReadableSize) {
  struct Label {
    const char* name;
    ControlId id;
    int leastPoints;  // 16 pixels or more
  } labels[] = {{"hero", app.main.heroNameLabel, 14}, {"skin", app.main.skinNameLabel, 12}};
  const Rgba grounds[] = {
      {255, 255, 255, 255}, {255, 230, 0, 255}, {255, 128, 0, 255}, {120, 190, 255, 255}, {0, 0, 0, 255}};
  for (const auto& label : labels) {
    SCOPED_TRACE(label.name);
    const FakeToolkit::Widget& w = ui.widget(label.id);
    EXPECT_GE(w.fontSize, label.leastPoints);
    EXPECT_FALSE(w.transparent);
    EXPECT_GT(w.color.alpha, 0);
    for (const Rgba& ground : grounds)
      EXPECT_GE(ContrastRatio(kSkinText, Over(w.color, ground)), 4.5)
          << int(ground.red) << "," << int(ground.green) << "," << int(ground.blue);
  }
}

TEST_F(HeroPages, EnterOpensTheCurrentHeroAndPicksTheCurrentSkinEscClosesThePanel) {
  FillAllHeroes(app);
  // Enter on the grid's current item opens that hero as a click does.
  ui.Fire(app.main.heroGrid, EventKind::ItemActivated, 2);
  EXPECT_EQ(app.CurrentHero.key, "Garen");
  EXPECT_TRUE(ui.widget(app.main.skinList).focused) << "the arrows go on in the skin list";
  RunTimer(app.main.expandTimer);
  ASSERT_EQ(PanelLeft(), kSkinPanelOpenLeft);

  // The panel lies over the grid: an Enter that reaches the grid opens nobody else.
  ui.Fire(app.main.heroGrid, EventKind::ItemActivated, 1);
  EXPECT_EQ(app.CurrentHero.key, "Garen");
  EXPECT_EQ(ui.widget(app.main.expandTimer).timerPeriod, 0);

  // Enter in the skin list picks the current skin as a click does.
  ui.Fire(app.main.skinList, EventKind::ItemActivated, 2);
  EXPECT_EQ(app.PickedSkin, 2);
  EXPECT_EQ(SkinList().selected, 2);
  EXPECT_EQ(ui.Text(app.main.skinNameLabel), GBK("钢铁军团"));
  ui.Fire(app.main.skinList, EventKind::ItemActivated, 9);  // no such skin: nothing
  EXPECT_EQ(app.PickedSkin, 2);

  // Esc in the main window closes the panel as its close button does.
  ui.Fire(app.main.window, EventKind::CancelPressed);
  EXPECT_GT(ui.widget(app.main.collapseTimer).timerPeriod, 0);
  EXPECT_EQ(ui.widget(app.main.flashTimer).timerPeriod, 0);
  RunTimer(app.main.collapseTimer);
  EXPECT_GE(PanelLeft(), kSkinPanelRestLeft);
  EXPECT_FALSE(ui.IsVisible(app.main.shield));
  EXPECT_TRUE(ui.widget(app.main.heroGrid).focused);
  // With the panel away, Esc does nothing, and Enter in the grid opens a hero again.
  ui.Fire(app.main.window, EventKind::CancelPressed);
  EXPECT_EQ(ui.widget(app.main.collapseTimer).timerPeriod, 0);
  ui.Fire(app.main.heroGrid, EventKind::ItemActivated, 1);
  EXPECT_EQ(app.CurrentHero.key, "Annie");
}

TEST_F(HeroPages, EscWhileThePanelSlidesInTurnsItRound) {
  FillAllHeroes(app);
  ui.Fire(app.main.heroGrid, EventKind::ItemActivated, 1);
  for (int i = 0; i < 5; ++i) ui.Fire(app.main.expandTimer, EventKind::TimerTick);
  const int left = PanelLeft();
  ASSERT_GT(left, kSkinPanelOpenLeft);
  ui.Fire(app.main.window, EventKind::CancelPressed);
  EXPECT_EQ(ui.widget(app.main.expandTimer).timerPeriod, 0);
  RunTimer(app.main.collapseTimer);
  EXPECT_GE(PanelLeft(), kSkinPanelRestLeft);
}

TEST_F(HeroPages, ClosingWhileSlidingInTurnsThePanelRoundWhereItStands) {
  FillAllHeroes(app);
  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 2);
  for (int i = 0; i < 10; ++i) ui.Fire(app.main.expandTimer, EventKind::TimerTick);
  EXPECT_EQ(PanelLeft(), 1016 - 160);
  ui.Fire(app.main.collapseButton, EventKind::Clicked);
  EXPECT_EQ(ui.widget(app.main.expandTimer).timerPeriod, 0);
  RunTimer(app.main.collapseTimer);
  EXPECT_EQ(PanelLeft(), 1032);
  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 2);
  RunTimer(app.main.expandTimer);
  EXPECT_EQ(PanelLeft(), 168);
}

// The product site on 127.0.0.1: a picture of its own name for every skin picture, and every
// request for a hero's pictures held back while the test holds that hero.
struct HeldPictureSite {
  std::map<std::string, testing::HeldAnswer> held;  // by hero key; made before the server starts
  testing::LoopbackServer server;                   // last: it stops, its handlers let go, before the rest goes

  explicit HeldPictureSite(const std::vector<std::string>& heldHeroes) {
    for (const std::string& key : heldHeroes) held[key];
    server.routes().Get(R"(/html/yxpic/(([A-Za-z]+)_.*))", [this](const httplib::Request& q, httplib::Response& r) {
      if (auto it = held.find(q.matches[2]); it != held.end() && !it->second.Hold()) return;
      r.set_content(Jpeg(q.matches[1]), "image/jpeg");
    });
    server.Start();
  }
  // Lets every held answer go, so that the server can stop.
  ~HeldPictureSite() {
    for (auto& [key, answer] : held) answer.Release();
  }
};

struct HeroPanelPictures : HeroPages {
  void UseSite(HeldPictureSite& site) {
    app.settings.skinPictureSite = site.server.url("/");
    app.services.httpGetOnWorker = [](std::string_view url, std::stop_token stop) {
      return HttpGetBytes(url, std::move(stop)).value_or(std::string());
    };
  }
  // Garen's list shows Garen's pictures and nothing of Annie's.
  void ExpectGarensPictures() {
    ASSERT_EQ(app.CurrentHero.key, "Garen");
    ASSERT_EQ(SkinList().items.size(), 2u);
    for (int item = 1; item <= 2; ++item) {
      EXPECT_EQ(CellPicture(SkinList(), item, 1), Jpeg("Garen_" + std::to_string(item - 1) + ".jpg")) << item;
      EXPECT_EQ(CellPictureShownAt(SkinList(), item, 1), (Size{70, 120})) << item;
    }
    for (const std::string& image : ui.widget(app.SkinIconList).images)
      EXPECT_EQ(image.find("Annie"), std::string::npos) << image;
    EXPECT_EQ(ui.widget(app.main.skinPreview).picture, Jpeg("Garen_Splash_0.jpg"));
  }
};

TEST_F(HeroPanelPictures, ThePanelOpensAtOnceWhileThePicturesAreHeldAndEachLandsWhenItComes) {
  HeldPictureSite site({"Annie"});
  UseSite(site);
  FillAllHeroes(app);
  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 1);
  // The click has been answered, and the site holds the first picture's answer meanwhile.
  ASSERT_TRUE(site.held.at("Annie").AwaitArrival());
  EXPECT_FALSE(site.held.at("Annie").released());
  ASSERT_EQ(SkinList().items.size(), 4u);
  EXPECT_EQ(ui.Text(app.main.skinNameLabel), GBK("默认皮肤"));
  for (int item = 1; item <= 4; ++item) EXPECT_EQ(CellPicture(SkinList(), item, 1), "") << "a placeholder cell";
  EXPECT_TRUE(ShowsPlaceholder());
  // Other controls answer too while the pictures are pending.
  ui.Fire(app.main.skinList, EventKind::ItemClicked, 2);
  EXPECT_EQ(ui.Text(app.main.skinNameLabel), GBK("哥特"));
  RunTimer(app.main.expandTimer);
  EXPECT_EQ(PanelLeft(), 168);
  EXPECT_EQ(ui.RunPostedCalls(), 0);

  site.held.at("Annie").Release();
  // The first picture lands as soon as the UI thread takes it up, before the others are asked for
  // perhaps: each is handed over on its own.
  ASSERT_TRUE(ui.AwaitPostedCalls(1, std::chrono::seconds(30)));
  ui.RunPostedCalls();
  EXPECT_EQ(CellPicture(SkinList(), 1, 1), Jpeg("Annie_0.jpg"));
  Settle();
  for (int item = 1; item <= 4; ++item)
    EXPECT_EQ(CellPicture(SkinList(), item, 1), Jpeg("Annie_" + std::to_string(item - 1) + ".jpg")) << item;
  // The picked skin's splash shows once it is on disk.
  EXPECT_EQ(ui.widget(app.main.skinPreview).picture, Jpeg("Annie_Splash_1.jpg"));
}

TEST_F(HeroPanelPictures, APictureThatComesForAnEarlierListIsDropped) {
  HeldPictureSite site({});
  UseSite(site);
  FillAllHeroes(app);
  struct Case {
    const char* what;
    std::function<void()> meanwhile;  // what the user does before the UI thread takes the pictures up
    bool garen;                       // the panel then shows Garen's list
  } cases[] = {
      {"another hero opened", [&] { ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 2); }, true},
      {"the panel closed", [&] { ui.Fire(app.main.collapseButton, EventKind::Clicked); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(program.host / "x");
    fs::remove_all(program.host / "d");
    fs::create_directories(program.host / "x");
    fs::create_directories(program.host / "d");
    ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 1);
    // Annie's worker has fetched everything and handed it over; the UI thread has not run it yet.
    ASSERT_TRUE(app.workers.JoinAll(std::chrono::seconds(30)).empty());
    ASSERT_TRUE(ui.AwaitPostedCalls(4, std::chrono::seconds(1)));
    c.meanwhile();
    Settle();
    if (c.garen) {
      ExpectGarensPictures();
    } else {
      for (int item = 1; item <= 4; ++item) EXPECT_EQ(CellPicture(SkinList(), item, 1), "") << item;
      EXPECT_EQ(ui.widget(app.main.skinPreview).picture, "");
    }
    // Annie's pictures are in the cache all the same: her next opening shows them from there.
    EXPECT_EQ(ReadFileBytes(program.File("x\\Annie_3.jpg")), Jpeg("Annie_3.jpg"));
  }
}

TEST_F(HeroPanelPictures, OpeningAnotherHeroStopsTheEarlierFetch) {
  HeldPictureSite site({"Annie"});
  UseSite(site);
  FillAllHeroes(app);
  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 1);
  ASSERT_TRUE(site.held.at("Annie").AwaitArrival());
  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 2);
  // Annie's worker ends at once, its answer still held; Garen's brings Garen's pictures.
  EXPECT_TRUE(app.workers.JoinAll(std::chrono::seconds(10)).empty());
  EXPECT_FALSE(site.held.at("Annie").released());
  ui.RunPostedCalls();
  ExpectGarensPictures();
  // The fetch cut short wrote nothing: no picture, no failure noted.
  for (const char* folder : {"x", "d"}) {
    for (const std::string& name : FolderEntries(program.host / folder))
      EXPECT_EQ(name.find("Annie"), std::string::npos) << name;
  }
  EXPECT_EQ(site.held.at("Annie").arrivals(), 1);
}

TEST_F(HeroPages, AHeroWhoseKeyIsNoPlainNameHasNoPicturesAndNoSkinToApply) {
  // Files where that key's paths would lead, beside the picture folders.
  for (const char* name : {"planted_0.jpg", "planted_Splash_0.jpg", "planted_Square_0.jpg"})
    std::ofstream(program.host / name, std::ios::binary) << Jpeg(name);
  const std::vector<std::string> before = FolderEntries(program.host);
  FillAllHeroes(app);
  EXPECT_EQ(Grid().items.at(3).texts.at(3), "4");
  EXPECT_FALSE(Grid().items.at(3).pictures.count(2)) << "no icon read for it";

  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 4);
  Settle();
  ASSERT_EQ(SkinList().items.size(), 2u);  // its names are listed
  for (int item = 1; item <= 2; ++item) EXPECT_EQ(CellPicture(SkinList(), item, 1), "");
  EXPECT_EQ(ui.widget(app.main.skinPreview).picture, "");
  ui.Fire(app.main.skinList, EventKind::ItemClicked, 2);
  EXPECT_EQ(ui.widget(app.main.skinPreview).picture, "");
  ui.Fire(app.main.applyButton, EventKind::Clicked);
  EXPECT_EQ(Fields(4), std::make_pair(1.0, 0.0));
  EXPECT_FALSE(SkinMark(2));
  {
    std::lock_guard lock(pagesMutex);
    EXPECT_TRUE(asked.empty()) << asked.begin()->first;
  }
  EXPECT_EQ(FolderEntries(program.host), before);
  EXPECT_TRUE(fs::is_empty(program.host / "x"));
  EXPECT_TRUE(fs::is_empty(program.host / "d"));
}

TEST_F(HeroPages, AnAppliedSkinPastTheListShowsTheDefaultSkin) {
  SetApplied(2, 5);  // Garen has two names
  FillAllHeroes(app);
  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 2);
  EXPECT_EQ(SkinList().selected, 1);
  EXPECT_EQ(ui.Text(app.main.skinNameLabel), GBK("默认皮肤"));
  EXPECT_FALSE(SkinMark(1));
  EXPECT_FALSE(SkinMark(2));
}

TEST_F(HeroPages, ApplyWritesTheChoiceAndMovesTheMarks) {
  const Path list = MountListPath(game.program);
  ASSERT_TRUE(WriteFileWhole(list, "Game\\a.zip\r\nLogz\\he2.zip\r\nLogz\\he7.zip\r\n"));
  FillAllHeroes(app);
  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 1);

  ui.Fire(app.main.applyButton, EventKind::Clicked);  // no pick, no pz.ini value: the default skin
  EXPECT_EQ(ReadAppliedSkinValue(app.ProgramDir, "Annie"), "1");
  EXPECT_EQ(Fields(1), std::make_pair(1.0, 0.0));
  EXPECT_TRUE(GridBadge(1));  // until the next fill
  EXPECT_EQ(ReadFileBytes(list), "Game\\a.zip\r\nLogz\\he7.zip\r\n");

  ui.Fire(app.main.skinList, EventKind::ItemClicked, 2);
  ui.Fire(app.main.applyButton, EventKind::Clicked);
  ui.Fire(app.main.skinList, EventKind::ItemClicked, 4);
  ui.Fire(app.main.applyButton, EventKind::Clicked);
  EXPECT_FALSE(SkinMark(2));
  EXPECT_TRUE(SkinMark(4));
  EXPECT_EQ(SkinList().selected, 4);
  EXPECT_EQ(ReadAppliedSkinValue(app.ProgramDir, "Annie"), "4");
  EXPECT_EQ(Fields(1), std::make_pair(4.0, 3.0));
  EXPECT_EQ(ReadFileBytes(list), "Game\\a.zip\r\n");

  // No pick on the next opening: the pz.ini value is applied again, its mark where it was.
  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 1);
  EXPECT_EQ(app.PickedSkin, 0);
  ui.Fire(app.main.applyButton, EventKind::Clicked);
  EXPECT_EQ(Fields(1), std::make_pair(4.0, 3.0));
  EXPECT_TRUE(SkinMark(4));
  EXPECT_FALSE(SkinMark(1));
  EXPECT_EQ(SkinList().selected, 4);
}

TEST_F(HeroPages, ApplyInACategoryViewWritesTheRecordWithoutABadge) {
  ui.Fire(app.main.categoryButtons[1], EventKind::Clicked);  // fighters: Garen alone
  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 1);
  ui.Fire(app.main.skinList, EventKind::ItemClicked, 2);
  ui.Fire(app.main.applyButton, EventKind::Clicked);
  EXPECT_EQ(Fields(2), std::make_pair(2.0, 1.0));
  EXPECT_EQ(Grid().cells.size(), 3u);
  EXPECT_FALSE(GridBadge(1));
}

TEST_F(HeroPages, TheApplyButtonFollowsItsMode) {
  FillAllHeroes(app);
  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 1);
  ui.Fire(app.main.skinList, EventKind::ItemClicked, 2);
  for (const char* mode : {"2", "", "0"}) {
    SCOPED_TRACE(mode);
    app.ApplyButtonMode.Set(mode);
    ui.Fire(app.main.applyButton, EventKind::Clicked);
    EXPECT_FALSE(FileExists(AppliedSkinsPath(app.ProgramDir)));
    EXPECT_EQ(Fields(1), std::make_pair(1.0, 0.0));
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"http://shop/", "http://shop/"}));
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(HeroPages, ClearingAllWithThePanelOpenPutsEverythingBack) {
  app.settings.stockListPage = "http://blog/stock";
  pages["http://blog/stock"] = "<div class=\"txtcont\"><p>Game\\a.zip<br />Game\\b.zip<br />------<br /></p>";
  FillAllHeroes(app);
  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 1);
  ui.Fire(app.main.skinList, EventKind::ItemClicked, 3);
  ui.Fire(app.main.applyButton, EventKind::Clicked);
  SetApplied(2, 2);
  ASSERT_TRUE(WriteFileWhole(ModFolderPath(game.program) / "ditu1.zip", "zip"));
  ASSERT_TRUE(WriteFileWhole(MountStashPath(game.program), "Logz\\ditu1.zip\r\n"));

  // The caption names both things that go: the skins and the packs.
  const std::string caption = ui.Text(app.main.clearSkinsButton);
  EXPECT_NE(caption.find(GBK("皮肤")), std::string::npos) << GbkToUtf8(caption);
  EXPECT_NE(caption.find(GBK("资源包")), std::string::npos) << GbkToUtf8(caption);

  // Asked first, with what goes; No leaves everything as it is.
  ui.QueueAnswer(MessageAnswer::No);
  ui.Fire(app.main.clearSkinsButton, EventKind::Clicked);
  Settle();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, GBK("询问"));
  const std::string question = ui.messages()[0].text;
  EXPECT_NE(question.find(GBK("· 把 2 个英雄的皮肤恢复为默认")), std::string::npos) << GbkToUtf8(question);
  EXPECT_NE(question.find(GBK("地图皮肤 1 个")), std::string::npos) << GbkToUtf8(question);
  EXPECT_EQ(Fields(2), std::make_pair(2.0, 1.0));
  EXPECT_TRUE(FileExists(ModFolderPath(game.program) / "ditu1.zip"));

  ui.QueueAnswer(MessageAnswer::Yes);
  ui.Fire(app.main.clearSkinsButton, EventKind::Clicked);
  Settle();
  for (int record : {1, 2, 3, 130}) EXPECT_EQ(Fields(record), std::make_pair(1.0, 0.0)) << record;
  for (int item = 1; item <= 130; ++item) ASSERT_FALSE(GridBadge(item)) << item;
  EXPECT_FALSE(FileExists(AppliedSkinsPath(app.ProgramDir)));
  EXPECT_FALSE(FileExists(ModFolderPath(game.program)));
  EXPECT_FALSE(FileExists(MountStashPath(game.program)));
  EXPECT_EQ(ReadFileBytes(MountListPath(game.program)), "Game\\a.zip\r\nGame\\b.zip\r\n");
  ASSERT_EQ(ui.messages().size(), 3u);
  EXPECT_EQ(ui.messages()[2].text, GBK("清除完成！"));
  EXPECT_EQ(ui.messages()[2].title, GBK("提示"));
  EXPECT_TRUE(SkinMark(3));  // the open panel keeps its marks until a hero is opened again
}

// Whether the picture is the one at half its size enlarged: every 2 × 2 block one colour.
bool IsEnlargedTwice(const testing::PngPixels& png) {
  const auto at = [&](std::uint32_t x, std::uint32_t y) { return png.rgba.substr((y * png.width + x) * 4, 4); };
  for (std::uint32_t y = 0; y + 1 < png.height; y += 2)
    for (std::uint32_t x = 0; x + 1 < png.width; x += 2)
      if (at(x + 1, y) != at(x, y) || at(x, y + 1) != at(x, y) || at(x + 1, y + 1) != at(x, y)) return false;
  return true;
}

size_t PaintedPixels(const testing::PngPixels& png) {
  size_t painted = 0;
  for (size_t a = 3; a < png.rgba.size(); a += 4) painted += png.rgba[a] != 0;
  return painted;
}

// On a screen of twice the pixels the program's own pictures are drawn at twice the size, with
// twice the detail: their strokes cover four times the pixels, and none is its small self enlarged.
TEST_F(HeroPages, TheProgramsOwnPicturesAreDrawnForTheScreensPixels) {
  const auto picturesAt = [&](int ratio) {
    FakeToolkit screen;
    screen.pixelRatio = ratio;
    AppState shown;
    shown.services.ui = &screen;
    BuildMainWindow(shown);
    std::map<std::string, std::string> pictures = {
        {"logo", screen.widget(shown.main.logo).picture},
        {"search", screen.widget(shown.main.searchButton).picture},
        {"arrow", screen.widget(shown.main.collapseButton).picture},
        {"badge", AppliedBadge(ratio)},
    };
    return pictures;
  };
  const std::map<std::string, Size> logical = {
      {"logo", {152, 96}}, {"search", {30, 30}}, {"arrow", {32, 32}}, {"badge", {48, 24}}};
  const auto single = picturesAt(1), twice = picturesAt(2);
  for (const auto& [name, size] : logical) {
    SCOPED_TRACE(name);
    const testing::PngPixels one = testing::DecodePng(single.at(name)), two = testing::DecodePng(twice.at(name));
    ASSERT_EQ(one.error, "");
    ASSERT_EQ(two.error, "");
    EXPECT_EQ(one.width, static_cast<std::uint32_t>(size.width));
    EXPECT_EQ(one.height, static_cast<std::uint32_t>(size.height));
    EXPECT_EQ(two.width, 2u * size.width);
    EXPECT_EQ(two.height, 2u * size.height);
    EXPECT_FALSE(IsEnlargedTwice(two));
    const double grown = static_cast<double>(PaintedPixels(two)) / static_cast<double>(PaintedPixels(one));
    EXPECT_GT(grown, 3.4);
    EXPECT_LT(grown, 4.6);
  }
  // The grid's badge and the skin list's mark are the screen's too.
  ui.pixelRatio = 2;
  FillAllHeroes(app);
  EXPECT_EQ(ui.widget(app.HeroIconList).images.at(static_cast<size_t>(app.HeroBadgeImage)), AppliedBadge(2));
  ui.Fire(app.main.heroGrid, EventKind::ItemClicked, 1);
  EXPECT_EQ(ui.widget(app.SkinMarkList).images.at(0), AppliedBadge(2));
}

TEST(AppliedBadge, IsA48By24Png) {
  const std::string& png = AppliedBadge();
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 48);
  EXPECT_EQ(be32(20), 24);
  EXPECT_EQ(&AppliedBadge(), &png);  // drawn once
}

}  // namespace
}  // namespace talvane
