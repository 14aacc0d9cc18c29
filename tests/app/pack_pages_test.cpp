// The pack pages, the import button and the download window on the fake toolkit, with real files
// in a temporary program folder and game folder, a real hero table, and real downloads from a
// loopback server.
#include "tests/app/pack_pages_fixture.h"
#include "tests/support/system_words.h"
#include "tests/support/zip_archive.h"

namespace talvane {
namespace pack_pages {
namespace {

// Each kind is loaded twice in a row, so the checks on cells and items also show that a second
// load rebuilds the list instead of adding to it. Rows give the tab page, item size, gap (-1 where
// the kind sets none) and the strip and name cells; jiem's cells sit high in a wide, short item,
// unlike the others.
TEST_F(PackPages, EachKindLaysOutItsListAndPlacesItOnItsPageOnce) {
  struct Case {
    int kind, page, width, height, gap;
    Rect strip, name;
  };
  const Case cases[] = {
      {kZzpf, 2, 264, 230, 10, {0, 206, 264, 24}, {0, 210, 264, 20}},
      {kDitu, 4, 410, 240, -1, {0, 218, 410, 24}, {0, 222, 410, 20}},
      {kJiem, 5, 810, 140, -1, {0, 20, 350, 30}, {0, 26, 350, 20}},
      {kQita, 6, 186, 186, 16, {0, 162, 186, 24}, {0, 166, 186, 20}},
      {kYanp, 7, 264, 230, 10, {0, 206, 264, 24}, {0, 210, 264, 20}},
  };
  for (const Case& c : cases) {
    const ResourceKind& kind = kResourceKinds[static_cast<size_t>(c.kind)];
    SCOPED_TRACE(std::string(kind.sectionTag));
    // Only kinds with a hero key take the "Annie[]" prefix on a record; the others use a plain
    // name, preview and pack body.
    const std::string body =
        kind.hasHeroKey ? "Annie[]名字----http://p/1====http://z/1.zip" : "名字----http://p/1====u";
    app.config.CatalogueText = Section(kind.sectionTag, "1", {body});
    Load(c.kind);
    Load(c.kind);
    FakeToolkit::Widget& list = List(c.kind);
    EXPECT_EQ(list.control.parent, app.main.tab);
    EXPECT_EQ(list.control.page, c.page);
    EXPECT_EQ(Label(c.kind).control.page, c.page);
    EXPECT_EQ(list.rect.x, 168);
    EXPECT_EQ(list.rect.y, 6);
    EXPECT_EQ(list.itemWidth, c.width);
    EXPECT_EQ(list.itemHeight, c.height);
    EXPECT_EQ(list.itemGap, c.gap);
    // Five cells after two loads: the whole item, the shade strip, the name, and the mark's ground
    // and text. Any cell added again by the second load would make this count fail.
    ASSERT_EQ(list.cells.size(), 5u) << "a load starts from an empty list";
    EXPECT_EQ(list.cells[0].place, (Rect{0, 0, c.width, c.height}));
    EXPECT_EQ(list.cells[1].place, c.strip);
    EXPECT_EQ(list.cells[2].place, c.name);
    EXPECT_FALSE(list.cells[2].picture);
    // The mark, its ground under its text, at the item's upper right.
    EXPECT_TRUE(list.cells[3].picture);
    EXPECT_FALSE(list.cells[4].picture);
    EXPECT_EQ(list.cells[3].place, list.cells[4].place);
    // The mark's right edge sits 8 pixels in from the item's right edge, e.g. 264 - 8 = 256 for
    // zzpf, and its top is 8 down.
    EXPECT_EQ(list.cells[3].place.x + list.cells[3].place.width, c.width - 8);
    EXPECT_EQ(list.cells[3].place.y, 8);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].texts.at(3), GBK("名字"));
    const auto strip = list.items[0].pictures.at(2);
    // Item pictures are (image list, index) pairs. Slot 2 holds the strip, and it must be the
    // ShadeStrip() bytes sized to the strip cell.
    EXPECT_EQ(ui.widget(strip.first).images.at(static_cast<size_t>(strip.second)), ShadeStrip());
    EXPECT_EQ(ui.widget(strip.first).imageSizes.at(static_cast<size_t>(strip.second)), c.strip.size())
        << "the strip is kept at its cell's size";
    EXPECT_TRUE(IsDirectory(JoinText(program.program, "\\", kind.previewFolder)));
  }
}

TEST_F(PackPages, PreviewsAreFetchedOnceAndAFailedOneIsNotAskedAgainAtOnce) {
  app.config.CatalogueText =
      Section("ditu", "4", {"一----http://p/1====u", "二----http://p/2====u", "三----http://p/3====u", "四----====u"});
  // Every preview answer starts with the same prefix, so the bytes stored on disk can be compared
  // with what was served.
  const std::string jpeg = "\xFF\xD8\xFF\xE0 ";
  previews["http://p/1"] = jpeg + "fetched one";
  fs::create_directories(program.host / "ditu");
  std::ofstream(program.host / "ditu" / "2.jpg", std::ios::binary) << jpeg + "cached two";
  // A zero-byte 3.jpg counts as no cached picture, so record 3 is still fetched. Its empty answer
  // then leaves the file at zero bytes.
  std::ofstream(program.host / "ditu" / "3.jpg",
                std::ios::binary);  // an earlier version kept a failed fetch as an empty file

  Load(kDitu);
  // Record 2 is served from its cached file and record 4 has an empty preview field, so only
  // records 1 and 3 reach httpGet.
  EXPECT_EQ(Asked(), 2) << "records 1 and 3 had no cached picture; record 4 has no preview address";
  EXPECT_EQ(asked["http://p/1"], 1);
  EXPECT_EQ(asked["http://p/3"], 1);
  EXPECT_EQ(ReadFileBytes(JoinText(program.program, "\\ditu\\1.jpg")), jpeg + "fetched one");
  EXPECT_EQ(FileSize(JoinText(program.program, "\\ditu\\3.jpg")), 0) << "an empty answer replaces nothing";
  EXPECT_FALSE(FileExists(JoinText(program.program, "\\ditu\\4.jpg")));

  Load(kDitu);
  // The failed record 3 is not asked for again on the second visit, although its file is still
  // empty.
  EXPECT_EQ(Asked(), 2) << "the second visit makes no request";
  FakeToolkit::Widget& list = List(kDitu);
  ASSERT_EQ(list.items.size(), 4u);
  auto picture = [&](int item) {
    const auto& pictures = list.items[static_cast<size_t>(item - 1)].pictures;
    // Slot 1 is the preview. An item without one reports "(none)" instead of throwing from at().
    if (!pictures.count(1)) return std::string("(none)");
    return ui.widget(pictures.at(1).first).images.at(static_cast<size_t>(pictures.at(1).second));
  };
  EXPECT_EQ(picture(1), jpeg + "fetched one");
  EXPECT_EQ(picture(2), jpeg + "cached two");
  for (int item : {1, 2}) {
    const auto shown = list.items[static_cast<size_t>(item - 1)].pictures.at(1);
    EXPECT_EQ(ui.widget(shown.first).imageSizes.at(static_cast<size_t>(shown.second)), (Size{410, 240}))
        << "a preview is kept at the size of its cell, the whole item";
  }
  EXPECT_EQ(picture(3), "(none)");
  EXPECT_EQ(picture(4), "(none)");

  // A load the page starts runs on a worker, which decodes the previews: the UI thread only adds them.
  const int beforeOnUiThread = ui.picturesPreparedOnUiThread;
  // StartPackListLoad runs on a worker, not inline as Load does. JoinWorkers then runs the posted
  // calls so its items land on the UI thread before the checks.
  StartPackListLoad(app, kDitu);
  JoinWorkers();
  EXPECT_EQ(picture(1), jpeg + "fetched one");
  // Two previews are decoded on each of the three visits (two Loads and one started load), which
  // gives 6 in all.
  EXPECT_EQ(ui.picturesPrepared, 6) << "two pictures a visit";
  EXPECT_EQ(ui.picturesPreparedOnUiThread, beforeOnUiThread) << "the UI thread decoded a preview";
  EXPECT_EQ(list.items[2].texts.at(3), GBK("三")) << "an item without a picture keeps its name";
  EXPECT_TRUE(list.items[2].pictures.count(2)) << "and its strip";
}

TEST_F(PackPages, TheLabelCountsTheWholePercentAndGoesAtTheEnd) {
  struct Case {
    int records;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {7, {"加载0%", "加载14%", "加载28%", "加载42%", "加载57%", "加载71%", "加载85%", "加载100%"}},
      {3, {"加载0%", "加载33%", "加载66%", "加载100%"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    std::vector<std::string> bodies;
    // With n records the label shows floor(i * 100 / n) before fetch i+1. For 7 records that is 0,
    // 14, 28, 42, 57, 71, 85, and then 100 after the last.
    for (int n = 1; n <= c.records; ++n)
      bodies.push_back(JoinText("p", std::to_string(n), "----http://p/", std::to_string(n), "====u"));
    app.config.CatalogueText = Section("qita", std::to_string(c.records), bodies);
    // The qita preview folder is emptied before each case so every record is fetched. That way the
    // httpGet hook sees the label once per record.
    fs::remove_all(program.host / "qt");
    // Each fetch comes after the label has shown the items before it.
    std::vector<std::string> seen;
    app.services.httpGet = [&](const std::string&) {
      seen.push_back(ui.widget(app.main.packLabels[kQita]).text);
      EXPECT_TRUE(ui.widget(app.main.packLabels[kQita]).visible);
      return std::string();
    };
    Load(kQita);
    // The label is read once more after the load, so the final 100% is caught even though the
    // label is hidden by then.
    seen.push_back(Label(kQita).text);
    std::vector<std::string> expected;
    for (const std::string& s : c.seen) expected.push_back(Utf8ToGbk(s));
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(Label(kQita).visible);
  }
}

// The indicator stands over the middle of the page in large text on a ground of its own, while
// the list loads, and goes when it is done.
TEST_F(PackPages, TheLoadingIndicatorIsCentredReadableAndGoesAtTheEnd) {
  app.config.CatalogueText = Section("ditu", "2", {"a----http://p/1====u", "b----http://p/2====u"});
  const ControlId label = app.main.packLabels[kDitu];
  std::vector<std::pair<bool, Rect>> whileLoading;
  app.services.httpGet = [&](const std::string&) {
    // Each fetch records whether the label was visible and where it stood, so the test can show it
    // stays in one place for the whole load.
    whileLoading.emplace_back(ui.widget(label).visible, ui.widget(label).rect);
    return std::string();
  };
  EXPECT_FALSE(Label(kDitu).visible) << "nothing loads yet";
  Load(kDitu);
  ASSERT_EQ(whileLoading.size(), 2u);
  const Rect shown = Label(kDitu).rect;
  for (const auto& [visible, rect] : whileLoading) {
    EXPECT_TRUE(visible);
    EXPECT_EQ(rect, shown);
  }
  EXPECT_FALSE(Label(kDitu).visible);
  EXPECT_EQ(Label(kDitu).control.page, 4);
  EXPECT_EQ(shown, PackLoadingIndicatorRect());
  const FakeToolkit::Widget& list = List(kDitu);
  const Rect page{list.rect.x, list.rect.y, 848, 490};  // where the list lies
  // Doubled centres (2x + w) are compared so no halving rounds away a pixel. An off-by-one
  // centring still passes within the tolerance of 1.
  EXPECT_LE(std::abs(2 * shown.x + shown.width - (2 * page.x + page.width)), 1) << "centred across";
  EXPECT_LE(std::abs(2 * shown.y + shown.height - (2 * page.y + page.height)), 1) << "centred down";
  EXPECT_GE(shown.width, 160);
  EXPECT_GE(shown.height, 40);
  const LabelStyle style = Label(kDitu).labelStyle;
  EXPECT_GE(style.pixelSize, 18);
  EXPECT_LE(style.pixelSize, 24);
  EXPECT_EQ(style.align, TextAlign::Center);
  EXPECT_FALSE(Label(kDitu).transparent);
  EXPECT_EQ(Label(kDitu).color.alpha, 255) << "an opaque ground, whatever the previews under it";
  // The label's ground must be opaque and reach a 4.5 contrast ratio against the skin text colour,
  // so it stays readable over any preview.
  EXPECT_GE(ContrastRatio(kSkinText, Label(kDitu).color), 4.5);
}

// What an item of a pack list shows in its mark cells: the text, and which ground.
struct Marked {
  std::string text;
  // -1 means the item had no picture in the mark's ground slot, which is how the unmarked state is
  // compared.
  int ground = -1;  // the image index, -1 for none
  bool operator==(const Marked&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Marked& m) {
  return out << "{" << GbkToUtf8(m.text) << ", " << m.ground << "}";
}

TEST_F(PackPages, ItemsMarkWhatIsInstalledAndWhatIsInUseAfterEachChange) {
  std::vector<std::string> bodies;
  for (int n = 1; n <= 3; ++n) bodies.push_back(JoinText("m", std::to_string(n), "----====http://z/1.zip"));
  app.config.CatalogueText = Section("ditu", "3", bodies);
  // ditu1 and ditu2 exist in Logz, and only ditu2 has a line in ClientZips. Item 1 is therefore
  // marked installed, item 2 in use, and item 3 unmarked.
  std::ofstream(game.host / "Game" / "Logz" / "ditu1.zip", std::ios::binary) << ZipBytes(100);
  std::ofstream(game.host / "Game" / "Logz" / "ditu2.zip", std::ios::binary) << ZipBytes(100);
  std::ofstream(game.host / "Game" / "ClientZips.txt", std::ios::binary) << "Game\\a.zip\r\nLogz\\ditu2.zip\r\n";
  const auto marks = [&] {
    std::vector<Marked> shown;
    for (const FakeToolkit::Item& item : List(kDitu).items) {
      Marked m;
      if (item.texts.count(5)) m.text = item.texts.at(5);
      if (item.pictures.count(4)) m.ground = item.pictures.at(4).second;
      shown.push_back(m);
    }
    return shown;
  };
  const Marked none{"", -1}, installed{GBK("已安装"), 1}, active{GBK("使用中"), 2};

  Load(kDitu);
  EXPECT_EQ(marks(), (std::vector<Marked>{installed, active, none}));
  // The grounds are opaque and the mark's text reads on them.
  const FakeToolkit::Widget& images = ui.widget(app.PackIconList[kDitu]);
  ASSERT_GE(images.images.size(), 3u);
  EXPECT_EQ(List(kDitu).cells[4].color, kMarkText);
  for (int ground : {1, 2}) {
    SCOPED_TRACE(ground);
    const testing::PngPixels png = testing::DecodePng(images.images[static_cast<size_t>(ground)]);
    ASSERT_EQ(png.error, "");
    // Row-major RGBA offset of the middle pixel: (row * width + column) * 4. The four bytes after
    // it are red, green, blue and alpha.
    const size_t middle = (png.height / 2 * png.width + png.width / 2) * 4;
    const auto byte = [&](size_t at) { return static_cast<std::uint8_t>(png.rgba[middle + at]); };
    const Rgba colour{byte(0), byte(1), byte(2), byte(3)};
    EXPECT_EQ(colour.alpha, 255);
    EXPECT_GE(ContrastRatio(kMarkText, colour), 4.5);
  }
  EXPECT_NE(images.images[1], images.images[2]) << "the two marks differ in colour";

  // An install: map 3 takes map 2's line.
  std::ofstream(game.host / "Game" / "Logz" / "ditu3.zip", std::ios::binary) << ZipBytes(100);
  // ditu3.zip already exists, so the install mounts it without a download. Its line replaces
  // ditu2's, which drops back to installed.
  InstallAndWait(kDitu, 3);
  EXPECT_EQ(marks(), (std::vector<Marked>{installed, installed, active}));
  // A remove.
  ui.QueueAnswer(MessageAnswer::Yes);
  RemovePackClicked(app, kDitu, 3);
  EXPECT_EQ(marks(), (std::vector<Marked>{installed, installed, none}));
  // An import of a zip named as map 1's pack file names map 1; its marks follow on the UI thread.
  std::ofstream(elsewhere.host / "ditu1.zip", std::ios::binary) << "my map";
  ui.QueueFile(elsewhere.host / "ditu1.zip");
  ImportButtonClicked(app);
  JoinWorkers();
  EXPECT_EQ(marks(), (std::vector<Marked>{active, installed, none}));
  // A clear takes every pack away.
  ui.QueueAnswer(MessageAnswer::Yes);
  // The clear's effect on the marks arrives through posted calls, so the workers are joined first.
  ClearAllSkins(app);
  JoinWorkers();
  EXPECT_EQ(marks(), (std::vector<Marked>{none, none, none}));
}

// The 已安装 page, down the side menu: every line the program owns, each removable on its own.
TEST_F(PackPages, TheInstalledPageListsEveryProgramLineAndRemovesEach) {
  app.config.CatalogueText = Section("ditu", "2", {"一----====u", "二号地图----====u"});
  Load(kDitu);
  // Four files are written but ClientZips names five lines. qita4.zip has no file, and yan1.zip is
  // listed only in the Cross stash, not in the mount list.
  for (const char* name : {"he1.zip", "ditu2.zip", "my.zip", "yan1.zip"})
    std::ofstream(game.host / "Game" / "Logz" / name, std::ios::binary) << "zip";
  std::ofstream(game.host / "Game" / "ClientZips.txt", std::ios::binary)
      << "Game\\a.zip\r\nLogz\\he1.zip\r\nLogz\\ditu2.zip\r\nLogz\\my.zip\r\nLogz\\qita4.zip\r\n";
  fs::create_directories(game.host / "Cross");
  std::ofstream(game.host / "Cross" / "Teni.txt", std::ios::binary) << "Logz\\yan1.zip\r\n";

  // The installed page is the last tab page, so the tab has exactly one page past its index.
  EXPECT_EQ(ui.widget(app.main.tab).control.pageCount, kInstalledPage + 1);
  EXPECT_EQ(MainPageCaption(kInstalledPage), "已安装");
  EXPECT_EQ(ui.widget(app.main.installedList).control.page, kInstalledPage);
  PageChanged(app, kInstalledPage);
  EXPECT_EQ(ui.widget(app.main.marker).rect.y, MarkerTopOfPage(kInstalledPage));
  const auto rows = [&] {
    std::vector<std::string> shown;
    for (const FakeToolkit::Item& item : ui.widget(app.main.installedList).items) {
      shown.push_back(
          GbkToUtf8(JoinText(item.texts.at(2), "|", item.texts.at(3), "|", item.texts.at(4), "|", item.texts.at(6))));
    }
    return shown;
  };
  // Columns 2, 3, 4 and 6 are kind, file, state and action. A map row adds the catalogue name
  // after its file, because ditu2 matches record 2 of the loaded list.
  EXPECT_EQ(rows(), (std::vector<std::string>{
                        "自制皮肤|he1.zip|使用中|删除",
                        "地图皮肤|ditu2.zip  二号地图|使用中|删除",
                        "导入|my.zip|使用中|删除",
                        "其他资源|qita4.zip|文件缺失|删除",
                        "眼皮肤|yan1.zip|已停放|删除",
                    }));
  EXPECT_EQ(ui.widget(app.main.installedHeading).text, GBK("已安装的资源：共 5 个。单击一行，确认后删除该资源"));
  EXPECT_GE(ContrastRatio(kSkinText, kInstalledRowGround), 4.5);
  EXPECT_GE(ContrastRatio(kMarkText, kRemoveButtonGround), 4.5);

  // No: nothing goes.
  ui.QueueAnswer(MessageAnswer::No);
  // Rows are numbered from 1, so row 3 is my.zip. The answer No must leave the file and all five
  // rows in place.
  ui.Fire(app.main.installedList, EventKind::ItemClicked, 3);
  EXPECT_EQ(ui.messages().back().text, GBK("是否删除这个资源？\r\n\r\n导入：my.zip"));
  EXPECT_EQ(ui.messages().back().title, GBK("询问"));
  EXPECT_TRUE(FileExists(PackFile("my.zip")));
  EXPECT_EQ(rows().size(), 5u);

  // Yes, row by row: the import, then the map, whose list mark goes too, a line without its file,
  // then the parked line.
  struct Case {
    int row;
    std::string file, listAfter, stashAfter;
  } cases[] = {
      {3, "my.zip", "Game\\a.zip\r\nLogz\\he1.zip\r\nLogz\\ditu2.zip\r\nLogz\\qita4.zip\r\n", "Logz\\yan1.zip\r\n"},
      {2, "ditu2.zip", "Game\\a.zip\r\nLogz\\he1.zip\r\nLogz\\qita4.zip\r\n", "Logz\\yan1.zip\r\n"},
      {2, "qita4.zip", "Game\\a.zip\r\nLogz\\he1.zip\r\n", "Logz\\yan1.zip\r\n"},
      {2, "yan1.zip", "Game\\a.zip\r\nLogz\\he1.zip\r\n", ""},
  };
  // After row 3 goes, the rows below it move up, so each later removal clicks row 2 while he1
  // stays at row 1. Each step shortens the table by one.
  size_t left = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ui.QueueAnswer(MessageAnswer::Yes);
    ui.Fire(app.main.installedList, EventKind::ItemClicked, c.row);
    EXPECT_FALSE(FileExists(PackFile(c.file)));
    EXPECT_EQ(MountList(), c.listAfter);
    // The stash is the Cross list. It changes only when the parked yan1 row is removed.
    EXPECT_EQ(ReadFileBytes(MountStashPath(game.program)), c.stashAfter);
    EXPECT_EQ(rows().size(), --left);
  }
  EXPECT_EQ(List(kDitu).items[1].texts.at(5), "") << "the map's mark went with it";

  // A removal that fails is told with its reason, and what could not go stays.
  fs::remove(game.host / "Game" / "Logz" / "he1.zip");
  // A folder with content now stands at he1.zip's path, so deleting it as a file fails. The
  // message must carry the system's words for that, and the folder must survive.
  fs::create_directories(game.host / "Game" / "Logz" / "he1.zip" / "inside");
  ui.QueueAnswer(MessageAnswer::Yes);
  ui.Fire(app.main.installedList, EventKind::ItemClicked, 1);
  EXPECT_TRUE(ui.messages().back().text.starts_with(GBK("资源删除失败：\r\n\r\n")))
      << GbkToUtf8(ui.messages().back().text);
  EXPECT_NE(ui.messages().back().text.find(testing::FolderInTheWayWords()), std::string::npos);
  EXPECT_TRUE(fs::exists(game.host / "Game" / "Logz" / "he1.zip" / "inside"));

  // Nothing left: the page says so.
  std::ofstream(game.host / "Game" / "ClientZips.txt", std::ios::binary) << "Game\\a.zip\r\n";
  PageChanged(app, kInstalledPage);
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(ui.widget(app.main.installedHeading).text, GBK("还没有安装任何资源"));
}

// The page's check reads every pack whole on a worker; a broken one is marked when its result
// reaches the UI thread, and the rows are there at once before it.
TEST_F(PackPages, TheInstalledPageMarksABrokenPackWhenItsCheckComesBack) {
  const testing::ZipArchive pack = testing::SamplePack();
  std::ofstream(game.host / "Game" / "Logz" / "ditu1.zip", std::ios::binary) << pack.bytes;
  // my.zip is cut 10 bytes into its second entry's data. Its line still exists, so only a whole
  // read on the worker can tell it is broken.
  std::ofstream(game.host / "Game" / "Logz" / "my.zip", std::ios::binary)
      << pack.bytes.substr(0, pack.dataOffsets[1] + 10);
  std::ofstream(game.host / "Game" / "ClientZips.txt", std::ios::binary)
      << "Game\\a.zip\r\nLogz\\ditu1.zip\r\nLogz\\my.zip\r\nLogz\\qita4.zip\r\n";
  const auto states = [&] {
    std::vector<std::string> shown;
    for (const FakeToolkit::Item& item : ui.widget(app.main.installedList).items)
      shown.push_back(GbkToUtf8(item.texts.at(4)));
    return shown;
  };
  PageChanged(app, kInstalledPage);
  // Right after the page opens, every row has its state from the list and the folder alone. The
  // broken mark is not there yet.
  EXPECT_EQ(states(), (std::vector<std::string>{"使用中", "使用中", "文件缺失"}));
  EXPECT_TRUE(ui.RunPostedCallsUntil([&] { return states()[1] == "已损坏"; }, std::chrono::seconds(30)));
  EXPECT_EQ(states(), (std::vector<std::string>{"使用中", "已损坏", "文件缺失"}));
  // The fake toolkit counts widget calls made off the UI thread. None may come from the worker's
  // check.
  EXPECT_EQ(ui.offUiThreadCalls(), 0);
}

TEST_F(PackPages, TheListIsBoundedByTheRecordsPresent) {
  struct Case {
    std::string count;
    int records;
    size_t items;
  };
  const Case cases[] = {
      {"2", 5, 2},           // records past the count are never shown
      {"2000000000", 3, 3},  // a count far past the records shows what is there
      {"-4", 3, 0},         {"abc", 3, 0}, {"", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<std::string> bodies;
    for (int n = 1; n <= c.records; ++n) bodies.push_back(JoinText("r", std::to_string(n), "----====u"));
    app.config.CatalogueText = Section("yanp", c.count, bodies);
    Load(kYanp);
    EXPECT_EQ(List(kYanp).items.size(), c.items);
    EXPECT_FALSE(Label(kYanp).visible);
  }
}

TEST_F(PackPages, ANewerLoadOfAPageReplacesTheOlder) {
  std::vector<std::string> bodies;
  for (int n = 1; n <= 40; ++n)
    bodies.push_back(JoinText("m", std::to_string(n), "----http://p/", std::to_string(n), "====u"));
  app.config.CatalogueText = Section("ditu", "40", bodies);
  testing::HeldAnswer held;
  std::atomic<int> fetches{0};
  app.services.httpGetOnWorker = [&](std::string_view, std::stop_token) {
    // The first load blocks inside its fifth preview fetch until Release, which keeps it alive
    // while the second load runs.
    if (++fetches == 5) held.Hold();  // the first load waits here on its fifth preview
    return std::string("\xFF\xD8\xFF preview");
  };
  StartPackListLoad(app, kDitu);
  ASSERT_TRUE(held.AwaitArrival());
  // The second load starts while the first is still held, so the two are in flight at once.
  StartPackListLoad(app, kDitu);
  // The newer load cannot fetch what the older has cached; let the older go once the newer is done.
  ui.RunPostedCallsUntil([&] { return List(kDitu).items.size() == 40 && !Label(kDitu).visible; },
                         std::chrono::seconds(30));
  // The older load is freed only after the newer one has drawn all 40 items and hidden the label.
  // Anything it drew afterward would show in the checks below.
  held.Release();
  JoinWorkers();
  FakeToolkit::Widget& list = List(kDitu);
  ASSERT_EQ(list.items.size(), 40u) << "the older load drew nothing after the newer began";
  for (int n = 1; n <= 40; ++n) EXPECT_EQ(list.items[static_cast<size_t>(n - 1)].texts.at(3), "m" + std::to_string(n));
  EXPECT_FALSE(Label(kDitu).visible);
}

TEST_F(PackPages, AClickFillsTheJobOnlyWhenTheQuestionIsAnsweredYes) {
  app.config.CatalogueText = Section(
      "ditu", "3",
      {"a----====http://z/1.zip", "b----====http://z/2.zip", "c----http://p/3====http://host/page?id=369259501x7"});
  Load(kDitu);
  app.job.heroKey = "Annie";

  // Answering No must leave the job untouched and open no window; only the question is shown.
  ui.QueueAnswer(MessageAnswer::No);
  InstallPackClicked(app, kDitu, 3);
  EXPECT_TRUE(ui.modals.empty());
  EXPECT_EQ(app.job.fileName, "");
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, GBK("是否立即安装此皮肤？"));
  EXPECT_EQ(ui.messages()[0].title, GBK("询问"));
  EXPECT_EQ(ui.messages()[0].kind, MessageBoxKind::YesNoQuestion);

  // Absent: the window opens on a download (it is closed at once here, and the job looked at).
  ui.QueueAnswer(MessageAnswer::Yes);
  ui.onModal = [&](ControlId) {
    const auto window = app.downloadWindow;
    EXPECT_TRUE(ui.widget(window->hint).visible) << "a file host's page gets the hint";
    EXPECT_TRUE(ui.widget(window->manual).visible);
    EXPECT_EQ(ui.widget(window->status).text, GBK("正在下载资源"));
    // ManualDownload opens the browser. The expected address carries "x7" from record 3's pack URL
    // after d=.
    ManualDownload(app);
  };
  InstallPackClicked(app, kDitu, 3);
  EXPECT_FALSE(app.job.alreadyPresent);
  EXPECT_EQ(app.job.fileName, "ditu3.zip");
  EXPECT_EQ(app.job.kindPrefix, "ditu");
  // Shown() is compared because the target is a path object, while the expected one is built from
  // the game's mod folder.
  EXPECT_EQ(app.job.targetPath.Shown(), (ModFolderPath(game.program) / "ditu3.zip").Shown());
  EXPECT_EQ(app.job.gameRootAtClick, game.program);
  EXPECT_EQ(app.job.packUrl, "http://host/page?id=369259501x7");
  EXPECT_EQ(app.job.heroKey, "Annie") << "a map install keeps the custom skin's hero";
  EXPECT_EQ(ui.modals, std::vector<std::string>{"DownloadWindow"});
  EXPECT_EQ(opened, std::vector<std::string>{"http://site/vip/download.php?d=x7"});
  JoinWorkers();

  // Present: installed at once, the pack URL still the record's.
  std::ofstream(game.host / "Game" / "Logz" / "ditu2.zip", std::ios::binary) << ZipBytes(100);
  InstallAndWait(kDitu, 2, [&](DownloadWindowState& window) {
    EXPECT_EQ(ui.widget(window.bar).progress, 100);
    EXPECT_EQ(ui.widget(window.status).text, GBK("安装完成，请进入游戏体验！"));
    EXPECT_FALSE(ui.widget(window.hint).visible) << "a zip link gets no hint";
    EXPECT_FALSE(ui.widget(window.manual).visible);
    ManualDownload(app);
  });
  EXPECT_TRUE(app.job.alreadyPresent);
  EXPECT_EQ(app.job.targetPath, "");
  EXPECT_EQ(app.job.packUrl, "http://z/2.zip");
  // Record 2's pack URL is a plain zip link, so the manual address ends with an empty d=.
  EXPECT_EQ(opened.back(), "http://site/vip/download.php?d=") << "no marker in the address: an empty id";
  EXPECT_EQ(MountList(), "Game\\a.zip\r\nLogz\\ditu2.zip\r\n");
}

TEST_F(PackPages, EnterOnAListsCurrentItemActsAsALeftClick) {
  app.config.CatalogueText = Section("ditu", "2", {"a----====http://z/1.zip", "b----====http://z/2.zip"});
  Load(kDitu);
  ui.QueueAnswer(MessageAnswer::No);
  // ItemActivated is what Enter on the current item sends. It must raise the same install question
  // a left click does.
  ui.Fire(app.main.packLists[kDitu], EventKind::ItemActivated, 2);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, GBK("是否立即安装此皮肤？"));
  EXPECT_TRUE(ui.modals.empty());

  std::ofstream(game.host / "Game" / "Logz" / "ditu2.zip", std::ios::binary) << ZipBytes(100);
  ui.QueueAnswer(MessageAnswer::Yes);
  // Cancel is fired at once. The present pack has already installed, so its line is in ClientZips
  // afterward.
  ui.onModal = [&](ControlId window) { ui.Fire(window, EventKind::CancelPressed); };
  ui.Fire(app.main.packLists[kDitu], EventKind::ItemActivated, 2);
  ui.onModal = nullptr;
  EXPECT_EQ(ui.modals, std::vector<std::string>{"DownloadWindow"});
  EXPECT_EQ(app.job.fileName, "ditu2.zip");
  EXPECT_EQ(MountList(), "Game\\a.zip\r\nLogz\\ditu2.zip\r\n");
}

TEST_F(PackPages, CustomHeroSkinsFollowTheSwitchAfterTheBaseIsInPlace) {
  app.config.CatalogueText =
      Section("zzpf", "2", {"Annie[]一----====http://z/he1.zip", "Garen[]二----====http://z/he2.zip"});
  Load(kZzpf);
  // Logz is removed, so the copy of the base skin must create the mod folder again before writing
  // he1.zip.
  fs::remove_all(game.host / "Game" / "Logz");
  struct Case {
    std::string value;
    std::vector<std::string> messages;
  };
  // Only "y" lets the custom skin install. "n" also shows a warning, while an empty or unknown
  // value stops silently; none of the three opens the window.
  const Case cases[] = {{"n", {"有封号风险，暂停使用自制英雄皮肤！"}}, {"", {}}, {"maybe", {}}};
  size_t before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    app.config.CustomSkinSwitch = c.value;
    InstallPackClicked(app, kZzpf, 2);
    EXPECT_TRUE(IsDirectory(ModFolderPath(game.program)));
    // he1.zip must equal the program's he\s.zip, which SetUp wrote as ZipBytes(60000), for every
    // switch value.
    EXPECT_EQ(ReadFileBytes(PackFile("he1.zip")), ZipBytes(60000)) << "the base skin is copied before the switch";
    const std::vector<std::string> texts = MessageTexts();
    // Only the messages added since the previous case are compared, which keeps each case's
    // expectation on its own.
    const std::vector<std::string> shown(texts.begin() + static_cast<long>(before), texts.end());
    std::vector<std::string> expected;
    for (const std::string& m : c.messages) expected.push_back(Utf8ToGbk(m));
    EXPECT_EQ(shown, expected);
    before = ui.messages().size();
    EXPECT_TRUE(ui.modals.empty());
  }
  ASSERT_FALSE(ui.messages().empty());
  EXPECT_EQ(ui.messages()[0].title, GBK("警告"));

  // Switched on, the present he1.zip installs at once and its hero becomes the job's.
  app.config.CustomSkinSwitch = "y";
  InstallAndWait(kZzpf, 1);
  EXPECT_EQ(app.job.heroKey, "Annie");
  EXPECT_EQ(MountList(), "Game\\a.zip\r\nLogz\\he1.zip\r\n");
}

TEST_F(PackPages, RightClickRemovesOnlyAPresentPackAndItsLineAfterAsking) {
  std::ofstream(game.host / "Game" / "Logz" / "yan2.zip", std::ios::binary) << "pack";
  std::ofstream(game.host / "Game" / "ClientZips.txt", std::ios::binary) << "Game\\a.zip\r\nLogz\\yan2.zip\r\n";
  // Item 1's pack yan1.zip is absent, so right-clicking it only shows a hint and asks nothing.
  RemovePackClicked(app, kYanp, 1);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, GBK("此资源未下载，请左键单击进行下载安装！"));
  EXPECT_EQ(ui.messages()[0].title, GBK("提示"));

  ui.QueueAnswer(MessageAnswer::No);
  RemovePackClicked(app, kYanp, 2);
  EXPECT_TRUE(FileExists(PackFile("yan2.zip")));
  EXPECT_EQ(MountList(), "Game\\a.zip\r\nLogz\\yan2.zip\r\n");
  ui.QueueAnswer(MessageAnswer::Yes);
  RemovePackClicked(app, kYanp, 2);
  EXPECT_EQ(ui.messages().back().text, GBK("是否删除这个资源？"));
  EXPECT_FALSE(FileExists(PackFile("yan2.zip")));
  EXPECT_EQ(MountList(), "Game\\a.zip\r\n") << "the line goes with its pack";
}

TEST_F(PackPages, ImportCopiesTheChosenZipAndTellsItsStateInTheCaption) {
  const ControlId button = app.main.importButton;
  std::ofstream(elsewhere.host / "my.zip", std::ios::binary) << "my pack";
  // A folder of its own: where names ignore letter case, MY.ZIP beside my.zip would be my.zip.
  TempFolder capitals;
  std::ofstream(capitals.host / "MY.ZIP", std::ios::binary) << "shouting";

  // An empty choice (a cancelled chooser) and an upper-case ".ZIP" are both refused with the
  // format message. The caption stays at its idle text.
  for (const fs::path& chosen : {fs::path(), capitals.host / "MY.ZIP"}) {
    ui.QueueFile(chosen);
    ImportButtonClicked(app);
    EXPECT_EQ(ui.messages().back().text, GBK("文件格式不正确，应为.zip后缀格式的压缩文件，请重新选择！"));
    EXPECT_EQ(ui.widget(button).text, GBK("导入资源"));
  }
  EXPECT_EQ(ui.fileChooserTitles().back(), GBK("选择已经下载好的地图或音效文件"));

  // What the caption reads while the worker's message shows.
  std::vector<std::string> captions;
  // onMessage catches the caption at the moment each message shows. Both imports must show the
  // done caption then, and the idle caption after.
  ui.onMessage = [&](const FakeToolkit::Message&) { captions.push_back(ui.widget(button).text); };
  for (int round = 0; round < 2; ++round) {
    ui.QueueFile(elsewhere.host / "my.zip");
    ImportButtonClicked(app);
    JoinWorkers();
    EXPECT_EQ(ui.messages().back().text, GBK("导入安装成功，请进入游戏体验！"));
    EXPECT_EQ(ui.widget(button).text, GBK("导入资源"));
  }
  EXPECT_EQ(captions, std::vector<std::string>(2, GBK("导入完成")));
  ui.onMessage = nullptr;
  EXPECT_EQ(ReadFileBytes(PackFile("my.zip")), "my pack");
  EXPECT_EQ(MountList(), "Game\\a.zip\r\nLogz\\my.zip\r\n") << "a second import rewrites its line";

  // While a copy runs the button only asks to wait.
  ui.SetText(button, GBK("导入中..."));
  const size_t chooser = ui.fileChooserTitles().size();
  ImportButtonClicked(app);
  EXPECT_EQ(ui.messages().back().text, GBK("当前资源正在导入，请等待导入完成！"));
  EXPECT_EQ(ui.messages().back().title, GBK("信息："));
  EXPECT_EQ(ui.fileChooserTitles().size(), chooser);

  // A copy that fails says so and adds no line.
  ui.SetText(button, GBK("导入资源"));
  // gone.zip does not exist, so the worker's copy fails. The failure text must appear exactly
  // once, and ClientZips must keep only the lines it had.
  ui.QueueFile(elsewhere.host / "gone.zip");
  ImportButtonClicked(app);
  JoinWorkers();
  EXPECT_EQ(FindText(ui.messages().back().text, GBK("导入失败：")), 1);
  EXPECT_EQ(ui.widget(button).text, GBK("导入资源"));
  EXPECT_EQ(MountList(), "Game\\a.zip\r\nLogz\\my.zip\r\n");
}

TEST_F(PackPages, AZipOfAChineseNameIsImportedUnderItsName) {
  // The chooser answers in the system's own form, which the name's check reads as the system does.
  const fs::path chosen = elsewhere.host / HostFromUtf8("夏日地图.zip");
  std::ofstream(chosen, std::ios::binary) << "summer";
  ui.QueueFile(chosen);
  ImportButtonClicked(app);
  JoinWorkers();
  EXPECT_EQ(ui.messages().back().text, GBK("导入安装成功，请进入游戏体验！"));
  EXPECT_EQ(ReadFileBytes(PackFile(GBK("夏日地图.zip"))), "summer");
  EXPECT_EQ(MountList(), JoinText(GBK("Game\\a.zip\r\nLogz\\夏日地图.zip"), "\r\n"));
}

TEST_F(PackPages, AnImportedMapsLineIsTakenOverByTheNextMapInstall) {
  std::ofstream(elsewhere.host / "ditu9.zip", std::ios::binary) << "pack";
  ui.QueueFile(elsewhere.host / "ditu9.zip");
  ImportButtonClicked(app);
  JoinWorkers();
  EXPECT_EQ(MountList(), "Game\\a.zip\r\nLogz\\ditu9.zip\r\n");
  // A later map install takes over the imported map's line.
  std::ofstream(game.host / "Game" / "Logz" / "ditu1.zip", std::ios::binary) << "pack";
  // The install of catalogue map 1 treats the imported ditu9 line as a map's line and replaces it.
  app.config.CatalogueText = Section("ditu", "1", {"a----====http://z/1.zip"});
  Load(kDitu);
  InstallAndWait(kDitu, 1);
  EXPECT_EQ(MountList(), "Game\\a.zip\r\nLogz\\ditu1.zip\r\n");
}

TEST_F(PackDownloads, ADownloadShowsItsProgressThenInstallsAndMounts) {
  // Both records point at /good.zip. Item 2 is installed first, then item 1, so the second install
  // can be seen replacing the first map's line.
  Catalogue("ditu", {"/good.zip", "/good.zip"});
  InstallAndWait(kDitu, 2, [&](DownloadWindowState& window) {
    EXPECT_EQ(ui.widget(window.bar).progress, 100);
    EXPECT_EQ(ui.widget(window.status).text, GBK("安装完成，请进入游戏体验！"));
  });
  // 52224 bytes on disk is exactly what /good.zip serves.
  EXPECT_EQ(FileSize(PackFile("ditu2.zip")), 52224);
  EXPECT_EQ(MountList(), "Game\\a.zip\r\nLogz\\ditu2.zip\r\n");
  InstallAndWait(kDitu, 1);
  EXPECT_EQ(MountList(), "Game\\a.zip\r\nLogz\\ditu1.zip\r\n") << "a second map takes the first one's line";
  const auto shown = ui.messages();
  EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](const auto& m) { return m.title == GBK("信息："); }))
      << "no failure message";
}

TEST_F(PackDownloads, FailuresNameTheirCauseAndLeaveNoFile) {
  Catalogue("jiem", {"/small.zip", "/missing.zip"});
  bool retryShown = false;
  InstallAndWait(kJiem, 1, [&](DownloadWindowState& window) { retryShown = ui.widget(window.retry).visible; });
  // A download served as ZipBytes(52223) is refused with the size reason, and no jiemain1.zip is
  // left behind.
  EXPECT_EQ(ui.messages().back().text, GBK("资源下载失败：\r\n\r\nthe file is 50 KiB or less"));
  EXPECT_EQ(ui.messages().back().title, GBK("信息："));
  EXPECT_TRUE(retryShown);
  EXPECT_FALSE(FileExists(PackFile("jiemain1.zip")));
  // The first message is the install question; for jiem it differs from the one ditu uses.
  EXPECT_EQ(ui.messages()[0].text, GBK("是否立即安装这个资源？"));
  InstallAndWait(kJiem, 2);
  EXPECT_EQ(ui.messages().back().text, GBK("资源下载失败：\r\n\r\nHTTP status 404"));
  EXPECT_FALSE(FileExists(PackFile("jiemain2.zip")));
  EXPECT_EQ(MountList(), "Game\\a.zip\r\n");
}

// A pack that arrived but that the package list does not take is no success: the window says
// why the game will not mount it.
TEST_F(PackDownloads, AnInstallWhoseListWriteFailsIsToldAsAFailure) {
  Catalogue("ditu", {"/good.zip"});
  const fs::path list = game.host / "Game" / "ClientZips.txt";
  // What stands in the list's place: a FIFO where the system has them, a folder on every system.
  for (const testing::OddFile& odd : testing::OddFiles()) {
    // Only the FIFO and folder rows of OddFiles are used, since these are what stand where the
    // list file should be.
    if (odd.what != "a FIFO" && odd.what != "a folder") continue;
    SCOPED_TRACE(odd.what);
    fs::remove_all(list);
    odd.make(list);
    const fs::file_type made = testing::EntryType(list);
    std::string status;
    InstallAndWait(kDitu, 1, [&](DownloadWindowState& window) { status = ui.widget(window.status).text; });
    EXPECT_EQ(status, GBK("安装失败"));
    EXPECT_TRUE(ui.messages().back().text.starts_with(GBK("资源已下载，但无法写入游戏的资源列表：")))
        << GbkToUtf8(ui.messages().back().text);
    EXPECT_NE(ui.messages().back().text.find("ClientZips.txt"), std::string::npos)
        << GbkToUtf8(ui.messages().back().text);
    // The entry type is compared so the test can show the failed write neither replaced nor
    // removed what stood there.
    EXPECT_EQ(testing::EntryType(list), made) << "the list is left as it was";
    // The pack is on disk now: a second click mounts it without a download, and fails the same way.
    ASSERT_TRUE(FileExists(PackFile("ditu1.zip")));
    InstallAndWait(kDitu, 1, [&](DownloadWindowState& window) { status = ui.widget(window.status).text; });
    EXPECT_EQ(status, GBK("安装失败"));
    EXPECT_TRUE(ui.messages().back().text.starts_with(GBK("资源已下载，但无法写入游戏的资源列表：")))
        << GbkToUtf8(ui.messages().back().text);
    // The downloaded pack is deleted so that the next odd file's round starts with a download
    // again.
    ASSERT_TRUE(DeleteFile(PackFile("ditu1.zip")));
  }
}

// A failed download is not the end: 重试 runs the same job again, and this time it installs.
TEST_F(PackDownloads, RetryAfterAFailedDownloadInstallsThePack) {
  std::atomic<int> asks{0};
  server.routes().Get("/second-time.zip", [&asks](const httplib::Request&, httplib::Response& res) {
    // The route fails once with 503 and then serves a good pack. asks must end at 2, which shows
    // the retry made exactly one more request.
    if (asks++ == 0) {
      res.status = 503;
      return;
    }
    res.set_content(ZipBytes(52224), "application/zip");
  });
  Catalogue("ditu", {"/second-time.zip"});
  const auto waitFinished = [this](DownloadWindowState& window) { return AwaitFinished(window); };
  std::string failedStatus, retriedStatus;
  bool retryHiddenAfter = false;
  InstallAndWait(kDitu, 1, [&](DownloadWindowState& window) {
    failedStatus = ui.widget(window.status).text;
    ASSERT_TRUE(ui.widget(window.retry).visible);
    // Retry is fired inside the check, while the window is still open. The second job's end is
    // awaited before its status is read.
    ui.Fire(window.retry, EventKind::Clicked);
    ASSERT_TRUE(waitFinished(window));
    retriedStatus = ui.widget(window.status).text;
    retryHiddenAfter = !ui.widget(window.retry).visible;
  });
  EXPECT_EQ(failedStatus, GBK("下载失败，可点击“重试”再次下载"));
  EXPECT_EQ(retriedStatus, GBK("安装完成，请进入游戏体验！"));
  EXPECT_TRUE(retryHiddenAfter);
  EXPECT_EQ(asks.load(), 2);
  EXPECT_EQ(MountList(), "Game\\a.zip\r\nLogz\\ditu1.zip\r\n");
}

TEST_F(PackDownloads, TheCloseButtonRefusesWhileTheJobRuns) {
  Catalogue("qita", {"/held.zip"});
  ui.QueueAnswer(MessageAnswer::Yes);
  ui.onModal = [&](ControlId) {
    const auto window = app.downloadWindow;
    // held.zip's handler blocks in Hold until Release. After arrival the job is certainly running,
    // so the close must be refused.
    ASSERT_TRUE(held.AwaitArrival());
    ui.Fire(window->closeButton, EventKind::Clicked);
    EXPECT_TRUE(ui.widget(window->window).visible);
    EXPECT_EQ(ui.messages().back().text, GBK("请等待资源下载完毕，再进行操作！"));
    EXPECT_EQ(ui.messages().back().title, GBK("提示"));
    held.Release();
    EXPECT_TRUE(AwaitFinished(*window));
    ui.Fire(window->closeButton, EventKind::Clicked);
    EXPECT_FALSE(ui.widget(window->window).visible);
  };
  InstallPackClicked(app, kQita, 1);
  EXPECT_EQ(MountList(), "Game\\a.zip\r\nLogz\\qita1.zip\r\n");
}

TEST_F(PackDownloads, EscClosesOnlyAnEndedJobsWindowAndEnterTriesAFailedOneAgain) {
  std::atomic<int> asks{0};
  server.routes().Get("/once-more.zip", [&asks](const httplib::Request&, httplib::Response& res) {
    if (asks++ == 0) {
      res.status = 503;
      return;
    }
    res.set_content(ZipBytes(52224), "application/zip");
  });
  Catalogue("ditu", {"/once-more.zip"});
  ui.QueueAnswer(MessageAnswer::Yes);
  bool closedAtLast = false;
  ui.onModal = [&](ControlId w) {
    const auto window = app.downloadWindow;
    const auto waitFinished = [&] { return AwaitFinished(*window); };
    ASSERT_TRUE(waitFinished());
    ASSERT_TRUE(ui.widget(window->retry).visible);
    // Enter goes to the retry button, which is hidden at once while the second attempt runs.
    ui.PressEnter(w);  // the retry button is the default one
    EXPECT_FALSE(ui.widget(window->retry).visible);
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(ui.widget(window->status).text, GBK("安装完成，请进入游戏体验！"));
    // After success the retry button is hidden, so Enter must leave the window open; only Cancel
    // closes it.
    ui.PressEnter(w);  // with the retry button hidden, Enter does nothing
    EXPECT_TRUE(ui.widget(w).visible);
    ui.Fire(w, EventKind::CancelPressed);
    closedAtLast = !ui.widget(w).visible;
  };
  InstallPackClicked(app, kDitu, 1);
  ui.onModal = nullptr;
  EXPECT_TRUE(closedAtLast);
  EXPECT_EQ(asks.load(), 2);
  EXPECT_EQ(MountList(), "Game\\a.zip\r\nLogz\\ditu1.zip\r\n");

  // While a job runs, Esc refuses as the close button does.
  Catalogue("qita", {"/held.zip"});
  ui.QueueAnswer(MessageAnswer::Yes);
  ui.onModal = [&](ControlId w) {
    const auto window = app.downloadWindow;
    ASSERT_TRUE(held.AwaitArrival());
    // Cancel on the window while the held job runs must be refused with the same wait message the
    // close button gives.
    ui.Fire(w, EventKind::CancelPressed);
    EXPECT_TRUE(ui.widget(w).visible);
    EXPECT_EQ(ui.messages().back().text, GBK("请等待资源下载完毕，再进行操作！"));
    held.Release();
    EXPECT_TRUE(AwaitFinished(*window));
    ui.Fire(w, EventKind::CancelPressed);
    EXPECT_FALSE(ui.widget(w).visible);
  };
  InstallPackClicked(app, kQita, 1);
  ui.onModal = nullptr;
}

TEST_F(PackDownloads, AnEndBySignalDuringADownloadLeavesNoFileInTheModFolder) {
  Catalogue("qita", {"/slow.zip"});
  const auto logz = game.host / "Game" / "Logz";
  const auto entries = [&] { return FolderEntries(logz); };
  ui.QueueAnswer(MessageAnswer::Yes);
  bool downloading = false;
  ui.onModal = [&](ControlId) {
    // The loop polls Logz for up to 3000 × 10 ms = 30 s, until the download's temporary file shows
    // the job is mid-transfer.
    for (int i = 0; i < 3000 && !downloading; ++i) {
      for (const std::string& name : entries())
        downloading = downloading || name.starts_with(".qita1.zip.talvane-tmp-");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The termination arrives while the modal loop still runs, so the job is ended from the UI
    // thread mid-download.
    TerminationRequested(app);  // what SIGTERM leads to on the UI thread
  };
  InstallPackClicked(app, kQita, 1);
  // Releasing makes /slow.zip's provider return false, which ends the server's stream so its
  // thread can finish.
  held.Release();
  ASSERT_TRUE(downloading);
  EXPECT_TRUE(app.shutDown);
  EXPECT_TRUE(app.workersLeftRunning.empty());
  // Logz started empty, so an empty listing shows neither the temporary file nor a pack was left.
  EXPECT_EQ(entries(), std::vector<std::string>{});
  EXPECT_EQ(MountList(), "Game\\a.zip\r\n");
}

TEST_F(PackDownloads, AnyInstallPutsTheLatestCustomSkinsHeroBack) {
  Catalogue("zzpf", {"/good.zip", "/good.zip"});
  std::ofstream(game.host / "Game" / "Logz" / "he1.zip", std::ios::binary) << ZipBytes(100);
  InstallAndWait(kZzpf, 2);  // Annie's custom skin
  {
    HeroCursor cursor = app.heroes.Lock();
    cursor.GoTo(1);
    // Annie's applied skin is set to 3 in both the hero table and the program's stored value. This
    // shows the next install writes them back to 1.
    ASSERT_TRUE(cursor.SetAppliedSkin(3));
  }
  EXPECT_TRUE(WriteAppliedSkinValue(program.program, "Annie", 3));
  Catalogue("yanp", {"/good.zip"});
  InstallAndWait(kYanp, 1);
  // Fields are (applied skin, applied index). Records 1 and 2 are checked; both are expected at
  // (1.0, 0.0).
  EXPECT_EQ(Fields(1), std::make_pair(1.0, 0.0));
  EXPECT_EQ(ReadAppliedSkinValue(program.program, "Annie"), "1");
  EXPECT_EQ(Fields(2), std::make_pair(1.0, 0.0));
  // he2.zip stays mounted beside yan1.zip: installing an eye pack keeps the custom skin's line.
  EXPECT_EQ(MountList(), "Game\\a.zip\r\nLogz\\he2.zip\r\nLogz\\yan1.zip\r\n");
}

}  // namespace
}  // namespace pack_pages
}  // namespace talvane
