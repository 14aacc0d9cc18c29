#include "app/pack_pages.h"

#include <optional>

#include "app/download_window.h"
#include "app/hand_over.h"
#include "app/installed_page.h"
#include "app/png.h"
#include "app/shade_strip.h"
#include "app/skin_colours.h"
#include "journal/journal.h"
#include "packs/catalogue_index.h"
#include "packs/installed_packs.h"
#include "packs/pack_files.h"
#include "packs/pack_install.h"
#include "packs/pack_list.h"
#include "platform/files.h"
#include "platform/log.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

constexpr Size kMarkSize{64, 24};
constexpr int kMarkGroundCell = 4, kMarkTextCell = 5;
constexpr int kInstalledGroundImage = 1, kActiveGroundImage = 2;  // after the strip (0)
constexpr Size kLoadingIndicatorSize{220, 64};

struct PackListLayout {
  int width, height;
  int gap;  // -1: the toolkit's own
  Rect preview, strip, name;
  // The mark, at the item's upper right.
  Rect Mark() const { return {width - kMarkSize.width - 8, 8, kMarkSize.width, kMarkSize.height}; }
};

// In the order of kResourceKinds: three custom hero skins or ward skins to a row, two maps, one
// interface banner (its strip and name at the upper left), four other packs.
constexpr PackListLayout kLayouts[5] = {
    {264, 230, 10, {0, 0, 264, 230}, {0, 206, 264, 24}, {0, 210, 264, 20}},
    {410, 240, -1, {0, 0, 410, 240}, {0, 218, 410, 24}, {0, 222, 410, 20}},
    {810, 140, -1, {0, 0, 810, 140}, {0, 20, 350, 30}, {0, 26, 350, 20}},
    {186, 186, 16, {0, 0, 186, 186}, {0, 162, 186, 24}, {0, 166, 186, 20}},
    {264, 230, 10, {0, 0, 264, 230}, {0, 206, 264, 24}, {0, 210, 264, 20}},
};

const ResourceKind& KindAt(int kind) { return kResourceKinds[static_cast<size_t>(kind)]; }

std::string SlotOf(int kind) { return JoinText("pack list ", KindAt(kind).sectionTag); }

// The text of a mark, GBK; the empty text for none.
std::string MarkText(PackMark mark) {
  switch (mark) {
    case PackMark::Installed:
      return GBK("已安装");
    case PackMark::Active:
      return GBK("使用中");
    case PackMark::None:
      break;
  }
  return {};
}

// Shows the marks on the list's items (items past the marks, or marks past the items, are left).
void ShowMarks(Toolkit& ui, ControlId list, ControlId images, const std::vector<PackMark>& marks) {
  const int items = std::min(ui.ItemCount(list), static_cast<int>(marks.size()));
  for (int n = 1; n <= items; ++n) {
    const PackMark mark = marks[static_cast<size_t>(n - 1)];
    if (mark == PackMark::None) {
      ui.ClearCellPicture(list, n, kMarkGroundCell);
    } else {
      ui.SetCellPicture(list, n, kMarkGroundCell, images,
                        mark == PackMark::Active ? kActiveGroundImage : kInstalledGroundImage);
    }
    ui.SetCellText(list, n, kMarkTextCell, MarkText(mark));
  }
}

}  // namespace

Rect PackLoadingIndicatorRect() {
  return {kPackListPlace.x + (kPackListPlace.width - kLoadingIndicatorSize.width) / 2,
          kPackListPlace.y + (kPackListPlace.height - kLoadingIndicatorSize.height) / 2, kLoadingIndicatorSize.width,
          kLoadingIndicatorSize.height};
}

void ShowPackMarks(AppState& app, int kind) {
  Toolkit& ui = app.ui();
  const auto at = static_cast<size_t>(kind);
  const ControlId list = app.main.packLists[at];
  const int count = ui.ItemCount(list);
  if (count == 0) return;
  ShowMarks(ui, list, app.PackIconList[at], ReadPackMarks(app.GameRoot.Get(), KindAt(kind), count));
  ui.Redraw(list);
}

void ShowAllPackMarks(AppState& app) {
  for (int kind = 0; kind < static_cast<int>(kResourceKinds.size()); ++kind) ShowPackMarks(app, kind);
}

void StartPackListLoad(AppState& app, int kind) {
  app.workers.StartInSlot(SlotOf(kind), [&app, kind](std::stop_token stop) { LoadPackList(app, kind, stop); });
}

namespace {

// On the UI thread, a load's first step: the list emptied and laid out for the kind, the label at
// 加载0%, and the pictures every item shares; `strip` is the strip's index in the image list.
void BeginPackList(AppState& app, int kind, const std::string& section, int& strip) {
  Toolkit& ui = app.ui();
  const ResourceKind& k = KindAt(kind);
  const auto at = static_cast<size_t>(kind);
  const ControlId list = app.main.packLists[at];
  const ControlId label = app.main.packLabels[at];
  const ControlId images = app.PackIconList[at];
  const PackListLayout& layout = kLayouts[at];
  ui.SetVisible(label, true);
  ui.SetText(label, GBK("加载0%"));
  if (!app.PackListLoaded[at]) {
    const Rect indicator = PackLoadingIndicatorRect();
    ui.PlaceOnPage(app.main.tab, k.tabPage, list, kPackListPlace.x, kPackListPlace.y);
    ui.PlaceOnPage(app.main.tab, k.tabPage, label, indicator.x, indicator.y);
    app.PackListLoaded[at] = true;
  }
  app.CatalogueSection[at].Set(section);
  ui.SetFocus(list);
  ui.SetItemSize(list, layout.width, layout.height);
  if (layout.gap >= 0) ui.SetItemGap(list, layout.gap);
  ui.ClearList(list);
  ui.ClearImages(images);
  ui.DefinePictureCell(list, layout.preview, true);
  ui.DefinePictureCell(list, layout.strip, true);
  ui.DefineTextCell(list, layout.name, GBK("微软雅黑"), 12, kSkinText, TextAlign::Center);
  ui.DefinePictureCell(list, layout.Mark(), true);
  ui.DefineTextCell(list, layout.Mark(), GBK("微软雅黑"), 11, kMarkText, TextAlign::Center);
  // Every item shows the same strip, and each mark the same ground: one picture serves them all.
  // They are the image list's first pictures, in this order (kStripImage and the grounds).
  strip = ui.AddImage(images, ShadeStrip(), layout.strip.size());
  const int r = ui.PixelRatio();  // the marks' rounded grounds drawn for the screen's pixels
  ui.AddImage(images, FilledPng(kMarkSize.width * r, kMarkSize.height * r, kInstalledMarkGround, 4 * r), kMarkSize);
  ui.AddImage(images, FilledPng(kMarkSize.width * r, kMarkSize.height * r, kActiveMarkGround, 4 * r), kMarkSize);
}

// On the UI thread: item n of `count` appended with its preview (decoded by the worker; none when
// the item has no picture), the strip and its name.
void AppendPackListItem(AppState& app, int kind, const PackListItem& item,
                        const std::optional<PreparedPicture>& preview, int n, int count, int strip) {
  Toolkit& ui = app.ui();
  const auto at = static_cast<size_t>(kind);
  const ControlId list = app.main.packLists[at];
  const ControlId images = app.PackIconList[at];
  const int added = ui.AppendItem(list);
  if (preview) {
    const int picture = ui.AddPreparedImage(images, *preview);
    if (picture >= 0) ui.SetCellPicture(list, added, 1, images, picture);
  }
  if (strip >= 0) ui.SetCellPicture(list, added, 2, images, strip);
  ui.SetCellText(list, added, 3, item.name);
  ui.SetText(app.main.packLabels[at], LoadingPercentText(n, count));
}

// On the UI thread, a load's last step: the marks as the game folder held them at its end.
void EndPackList(AppState& app, int kind, const std::vector<PackMark>& marks) {
  Toolkit& ui = app.ui();
  const auto at = static_cast<size_t>(kind);
  const ControlId list = app.main.packLists[at];
  ShowMarks(ui, list, app.PackIconList[at], marks);
  ui.Redraw(list);
  ui.SetVisible(app.main.packLabels[at], false);
}

}  // namespace

void LoadPackList(AppState& app, int kind, std::stop_token stop) {
  const ResourceKind& k = KindAt(kind);
  const std::string slot = SlotOf(kind);
  EnsurePreviewFolder(app.ProgramDir, k);

  const std::string section = CatalogueSectionOf(app.config.CatalogueText, k);
  const CatalogueIndex index(section);  // it reads `section` in place
  const int count = index.ListLength();
  // The load's steps run on the UI thread one after another; the first tells the others where the
  // strip's picture went.
  const auto strip = std::make_shared<int>(-1);
  const bool begun =
      HandOverFromSlot(app, slot, stop, [&app, kind, section, strip] { BeginPackList(app, kind, section, *strip); });
  if (!begun) return;

  const PreviewFetch fetch = app.services.FetchOnWorker();
  for (int n = 1; n <= count; ++n) {
    // The network wait happens outside the slot's step, so that a newer load is never held up.
    PackListItem item = LoadPackListItem(index, k, n, app.ProgramDir, fetch, stop);
    // The picture is decoded here, on the worker: a long list would otherwise keep the UI thread
    // decoding between the player's clicks.
    std::optional<PreparedPicture> preview;
    if (!item.previewBytes.empty()) {
      preview =
          app.ui().PreparePicture(std::move(item.previewBytes), kLayouts[static_cast<size_t>(kind)].preview.size());
    }
    const bool shown = HandOverFromSlot(
        app, slot, stop, [&app, kind, item = std::move(item), preview = std::move(preview), n, count, strip] {
          AppendPackListItem(app, kind, item, preview, n, count, *strip);
        });
    if (!shown) return;
  }
  // What is installed is read after the last item, so that the marks tell the state at the end.
  HandOverFromSlot(app, slot, stop, [&app, kind, marks = ReadPackMarks(app.GameRoot.Get(), k, count)] {
    EndPackList(app, kind, marks);
  });
}

void InstallPackClicked(AppState& app, int kind, int n) {
  Toolkit& ui = app.ui();
  const ResourceKind& k = KindAt(kind);
  const std::string gameRoot = app.GameRoot.Get();
  if (k.hasHeroKey) {
    EnsureCustomBase(gameRoot, app.ProgramDir);
    if (SameText(app.config.CustomSkinSwitch, "n") == 0) {
      ui.ShowMessage(GBK("有封号风险，暂停使用自制英雄皮肤！"), GBK("警告"), MessageBoxKind::Ok, app.main.window);
      return;
    }
    if (SameText(app.config.CustomSkinSwitch, "y") != 0) return;
  }
  if (ui.ShowMessage(InstallQuestion(k), GBK("询问"), MessageBoxKind::YesNoQuestion, app.main.window) !=
      MessageAnswer::Yes) {
    return;
  }
  const std::string record = FindCatalogueRecord(app.CatalogueSection[static_cast<size_t>(kind)].Get(), n);
  app.job = MakeDownloadJob(k, n, record, gameRoot, app.job);
  OpenDownloadWindow(app);
  ShowWhatIsInstalled(app);
}

void RemovePackClicked(AppState& app, int kind, int n) {
  Toolkit& ui = app.ui();
  const ResourceKind& k = KindAt(kind);
  const std::string gameRoot = app.GameRoot.Get();
  if (!FileExists(PackPath(gameRoot, k, n))) {
    ui.ShowMessage(GBK("此资源未下载，请左键单击进行下载安装！"), GBK("提示"), MessageBoxKind::Ok, app.main.window);
    return;
  }
  if (ui.ShowMessage(GBK("是否删除这个资源？"), GBK("询问"), MessageBoxKind::YesNoQuestion, app.main.window) !=
      MessageAnswer::Yes) {
    return;
  }
  const JournalAction action("window: remove a pack (right click)");
  const Result<PackRemoval> removed = RemovePackAndLine(gameRoot, k, n);
  ShowWhatIsInstalled(app);
  if (!removed) ShowRemovalFailure(app, removed.reason());
}

void ShowRemovalFailure(AppState& app, std::string_view reason) {
  app.ui().ShowMessage(JoinText(GBK("资源删除失败：\r\n\r\n"), Utf8ToGbk(reason)), GBK("提示"), MessageBoxKind::Ok,
                       app.main.window);
}

void ShowWhatIsInstalled(AppState& app) {
  ShowAllPackMarks(app);
  FillInstalledPage(app);
}

void ImportButtonClicked(AppState& app) {
  Toolkit& ui = app.ui();
  const ControlId button = app.main.importButton;
  if (SameText(ui.Text(button), GBK("导入中...")) == 0) {
    ui.ShowMessage(GBK("当前资源正在导入，请等待导入完成！"), "", MessageBoxKind::Ok, app.main.window);
    return;
  }
  const FileFilter packs{GBK("资源包"), {"*.zip"}};
  const std::filesystem::path source = ui.ChooseFile(GBK("选择已经下载好的地图或音效文件"), packs, app.main.window);
  if (!IsImportablePath(Path::FromHost(source).Text())) {
    ui.ShowMessage(GBK("文件格式不正确，应为.zip后缀格式的压缩文件，请重新选择！"), GBK("提示"), MessageBoxKind::Ok,
                   app.main.window);
    return;
  }
  ui.SetText(button, GBK("导入中..."));
  app.workers.Start("ImportWorker", [&app, source](std::stop_token) { ImportWorker(app, source); });
}

void ImportWorker(AppState& app, const std::filesystem::path& source) {
  const JournalAction action("window: 导入资源");
  const Status imported = ImportPackFile(Path::FromHost(source), app.GameRoot.Get());
  app.ui().RunOnUiThread([&app, imported] { ShowImportEnd(app, imported); });
}

void ShowImportEnd(AppState& app, const Status& imported) {
  Toolkit& ui = app.ui();
  const ControlId button = app.main.importButton;
  // A name like a kind's pack file marks that kind's item; the 已安装 page gains a row.
  ShowWhatIsInstalled(app);
  if (!imported) {
    ui.SetText(button, GBK("导入资源"));
    ui.ShowMessage(JoinText(GBK("导入失败："), Utf8ToGbk(imported.reason())), GBK("提示"), MessageBoxKind::Ok,
                   app.main.window);
    return;
  }
  ui.SetText(button, GBK("导入完成"));
  ui.ShowMessage(GBK("导入安装成功，请进入游戏体验！"), GBK("提示"), MessageBoxKind::Ok, app.main.window);
  ui.SetText(button, GBK("导入资源"));
}

}  // namespace talvane
