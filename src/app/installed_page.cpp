#include "app/installed_page.h"

#include "app/hand_over.h"
#include "app/main_window.h"
#include "app/pack_pages.h"
#include "app/png.h"
#include "app/skin_colours.h"
#include "journal/journal.h"
#include "packs/pack_verify.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

constexpr int kRowWidth = 828, kRowHeight = 44;
constexpr Rect kRemoveButton{kRowWidth - 108, 7, 96, 30};
// The cells of a row, in the order they are defined.
constexpr int kGroundCell = 1, kKindCell = 2, kNameCell = 3, kStateCell = 4, kButtonCell = 5, kButtonTextCell = 6;
// The image list holds the row's ground, then the button's.
constexpr int kRowGroundImage = 0, kButtonImage = 1;

// "ditu3.zip  名字" when the kind's list has been loaded and its record has a name.
std::string ShownName(const AppState& app, const InstalledPack& row) {
  if (!row.kind || row.n < 1) return row.fileName;
  const size_t kind = static_cast<size_t>(row.kind - kResourceKinds.data());
  const std::string name = CatalogueRecordName(FindCatalogueRecord(app.CatalogueSection[kind].Get(), row.n), *row.kind);
  return name.empty() ? row.fileName : JoinText(row.fileName, "  ", name);
}

// The slot of the check of the page's rows: a newer reading of the page replaces an older check.
constexpr std::string_view kVerifySlot = "installed-verify";

// The check's result, on the UI thread: a broken pack's state reads 已损坏. Rows read again since
// the check began are left alone; their own check follows.
void ShowVerdicts(AppState& app, const std::vector<InstalledPack>& checked, const std::vector<PackVerdict>& verdicts) {
  if (app.InstalledRows != checked) return;
  Toolkit& ui = app.ui();
  bool changed = false;
  for (size_t i = 0; i < verdicts.size(); ++i) {
    if (verdicts[i].state != PackState::Broken) continue;
    ui.SetCellText(app.main.installedList, static_cast<int>(i) + 1, kStateCell, GBK("已损坏"));
    changed = true;
  }
  if (changed) ui.Redraw(app.main.installedList);
}

// Reads every pack of the rows whole, so it runs on a worker; what it finds goes to the UI thread.
void VerifyInstalledRows(AppState& app, const Path& gameRoot, const std::vector<InstalledPack>& rows,
                         const std::stop_token& stop) {
  std::vector<PackVerdict> verdicts = VerifyPacks(gameRoot, rows, stop);
  if (stop.stop_requested()) return;
  HandOverFromSlot(app, kVerifySlot, stop,
                   [&app, rows, verdicts = std::move(verdicts)] { ShowVerdicts(app, rows, verdicts); });
}

std::string StateText(const InstalledPack& row) {
  if (row.parked) return GBK("已停放");
  if (!row.filePresent) return GBK("文件缺失");
  return GBK("使用中");
}

}  // namespace

std::string InstalledKindCaption(const InstalledPack& row) {
  if (!row.kind) return GBK("导入");
  return Utf8ToGbk(MainPageCaption(row.kind->tabPage));
}

void FillInstalledPage(AppState& app) {
  Toolkit& ui = app.ui();
  const ControlId list = app.main.installedList;
  const ControlId images = app.InstalledIconList;
  ui.ClearList(list);
  ui.ClearImages(images);
  ui.SetItemSize(list, kRowWidth, kRowHeight);
  ui.SetItemGap(list, 4);
  ui.DefinePictureCell(list, {0, 0, kRowWidth, kRowHeight}, true);
  ui.DefineTextCell(list, {14, 0, 100, kRowHeight}, GBK("微软雅黑"), 11, kSkinText, TextAlign::Left);
  ui.DefineTextCell(list, {120, 0, 480, kRowHeight}, GBK("微软雅黑"), 11, kSkinText, TextAlign::Left);
  ui.DefineTextCell(list, {610, 0, 96, kRowHeight}, GBK("微软雅黑"), 11, kSkinText, TextAlign::Left);
  ui.DefinePictureCell(list, kRemoveButton, true);
  ui.DefineTextCell(list, kRemoveButton, GBK("微软雅黑"), 11, kMarkText, TextAlign::Center);
  // Drawn at the screen's pixel ratio, so the rounded corners stay sharp on a scaled screen.
  const int r = ui.PixelRatio();
  ui.AddImage(images, FilledPng(kRowWidth * r, kRowHeight * r, kInstalledRowGround, 4 * r), {kRowWidth, kRowHeight});
  ui.AddImage(images, FilledPng(kRemoveButton.width * r, kRemoveButton.height * r, kRemoveButtonGround, 4 * r),
              kRemoveButton.size());

  const Result<std::vector<InstalledPack>> rows = ReadInstalledPacks(app.GameRoot.Get());
  app.InstalledRows.clear();
  if (!rows) {
    ui.SetText(app.main.installedHeading, JoinText(GBK("无法读取游戏的资源列表："), Utf8ToGbk(rows.reason())));
    ui.Redraw(list);
    return;
  }
  app.InstalledRows = *rows;
  ui.SetText(app.main.installedHeading, rows->empty() ? GBK("还没有安装任何资源")
                                                      : JoinText(GBK("已安装的资源：共 "), std::to_string(rows->size()),
                                                                 GBK(" 个。单击一行，确认后删除该资源")));
  for (const InstalledPack& row : *rows) {
    const int item = ui.AppendItem(list);
    ui.SetCellPicture(list, item, kGroundCell, images, kRowGroundImage);
    ui.SetCellText(list, item, kKindCell, InstalledKindCaption(row));
    ui.SetCellText(list, item, kNameCell, ShownName(app, row));
    ui.SetCellText(list, item, kStateCell, StateText(row));
    ui.SetCellPicture(list, item, kButtonCell, images, kButtonImage);
    ui.SetCellText(list, item, kButtonTextCell, GBK("删除"));
  }
  ui.Redraw(list);
  if (rows->empty()) return;
  app.workers.StartInSlot(kVerifySlot, [&app, gameRoot = app.GameRoot.Get(), rows = *rows](std::stop_token stop) {
    VerifyInstalledRows(app, gameRoot, rows, stop);
  });
}

void InstalledRowClicked(AppState& app, int row) {
  if (row < 1 || row > static_cast<int>(app.InstalledRows.size())) return;
  const InstalledPack pack = app.InstalledRows[static_cast<size_t>(row - 1)];
  Toolkit& ui = app.ui();
  const std::string question =
      JoinText(GBK("是否删除这个资源？\r\n\r\n"), InstalledKindCaption(pack), GBK("："), ShownName(app, pack));
  if (ui.ShowMessage(question, GBK("询问"), MessageBoxKind::YesNoQuestion, app.main.window) != MessageAnswer::Yes) {
    return;
  }
  const JournalAction action("window: 已安装 remove");
  const Result<InstalledRemoval> removed = RemoveInstalledPack(app.GameRoot.Get(), pack.fileName);
  ShowWhatIsInstalled(app);
  if (!removed) ShowRemovalFailure(app, removed.reason());
}

}  // namespace talvane
