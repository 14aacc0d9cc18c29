#include "app/settings_window.h"

#include "app/main_window.h"
#include "app/startup.h"
#include "game/game_root.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/log.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

bool IsGameFolder(std::string_view folder) {
  return !folder.empty() && FileExists(JoinText(folder, "\\Game\\ClientZips.txt"));
}

}  // namespace

void OpenSettingsWindow(AppState& app) {
  Toolkit& ui = app.ui();
  const ControlId w = ui.CreateWindow(OwnedWindowSpec(app, "SettingsWindow", GBK("软件设置"), 560, 350));
  auto make = [&](const char* name, ControlKind kind, ControlId parent, Rect rect, std::string text, int page = -1) {
    return ui.CreateControl({name, kind, parent, page, rect, std::move(text), 0});
  };

  make("标签EX8", ControlKind::Label, w, {8, 5, 96, 24}, GBK("软件设置"));
  const ControlId closeButton = make("按钮EX5", ControlKind::Button, w, {533, 5, 24, 24}, "x");
  ControlSpec pageSpec{"选择夹EX1", ControlKind::TabControl, w, -1, {-1, 33, 560, 280}, {}, 1};
  const ControlId page = ui.CreateControl(pageSpec);
  make("标签EX4", ControlKind::Label, page, {104, 8, 129, 24}, GBK("设置游戏安装目录"), 0);
  const ControlId edit = make("编辑框EX1", ControlKind::EditBox, page, {121, 39, 296, 26}, "", 0);
  const ControlId browse = make("按钮EX1", ControlKind::Button, page, {430, 39, 112, 26}, GBK("选择游戏目录"), 0);
  make("标签EX9", ControlKind::Label, page, {120, 104, 288, 24}, GBK("如：D:\\英雄联盟       设置好后重新打开本软件"),
       0);
  // The caption of the close-behaviour group stands on a line of its own above the group.
  make("标签EX5", ControlKind::Label, page, {104, 128, 96, 22}, GBK("关闭设置"), 0);
  // The close-behaviour group is shown as it was designed; nothing stores or reads its state.
  make("单选框EX1", ControlKind::RadioButton, page, {121, 151, 248, 24}, GBK("最小化到任务栏，不退出程序"), 0);
  make("单选框EX2", ControlKind::RadioButton, page, {121, 186, 248, 24}, GBK("退出程序"), 0);
  make("选择框EX1", ControlKind::CheckBox, page, {121, 223, 128, 26}, GBK("下次不再提示"), 0);
  const ControlId ok = make("按钮EX4", ControlKind::Button, w, {384, 319, 72, 26}, GBK("确定"));
  const ControlId cancel = make("按钮EX3", ControlKind::Button, w, {469, 319, 72, 26}, GBK("取消"));

  // Opening shows what discovery finds now, not GameRoot; and, when it takes nothing, why a folder
  // it met was not taken.
  const GameRootFound found = app.services.findGameRoot(app.ProgramDir);
  ui.SetText(edit, found.folder);
  const std::string note = found.folder.empty() ? GameRootNote(found) : std::string();
  const ControlId noteLabel = make("目录提示标签", ControlKind::Label, page, {120, 70, 420, 32}, note, 0);
  ui.SetColor(noteLabel, Rgba{255, 96, 64, 255});
  ui.SetVisible(noteLabel, !note.empty());

  ui.SetHandler(browse, [&app, &ui, w, edit, noteLabel](const Event& e) {
    if (e.kind != EventKind::Clicked) return;
    const std::string folder = ui.BrowseForFolder(GBK("请选择\"英雄联盟\"文件夹"), w);
    if (!IsGameFolder(folder)) {
      ui.ShowMessage(GBK("游戏路径设置错误！\r\n\r\n请选择\"英雄联盟\"文件夹\r\n\r\n请重新设置。"), "",
                     MessageBoxKind::Ok, w);
      return;
    }
    // The old folder gives up the program's lines first; when it cannot, nothing changes.
    const GameFolderChange change = ChangeGameFolder(app, folder);
    if (change.outcome == GameFolderChange::Busy) {
      ui.ShowMessage(GBK("正在写入当前游戏目录，请稍后再更改游戏目录。"), "", MessageBoxKind::Ok, w);
      return;
    }
    if (change.outcome == GameFolderChange::NotWithdrawn) {
      ui.ShowMessage(
          JoinText(GBK("无法从原游戏目录撤下本软件的资源，游戏目录未更改：\r\n\r\n"), Utf8ToGbk(change.reason)), "",
          MessageBoxKind::Ok, w);
      return;
    }
    ui.SetText(edit, folder);
    ui.SetVisible(noteLabel, false);
    if (Status saved = WriteIniValue(JoinText(app.ProgramDir, "\\lj.ini"), "lujin", "lujin", folder); !saved) {
      // The folder is used all the same for this run; the player learns why it is not kept.
      LogLine("settings: cannot keep the game folder: " + saved.reason());
      ui.ShowMessage(JoinText(GBK("游戏路径无法保存，下次启动需要重新设置：\r\n\r\n"), Utf8ToGbk(saved.reason())), "",
                     MessageBoxKind::Ok, w);
    }
  });
  ui.SetHandler(ok, [&ui, w, edit](const Event& e) {
    if (e.kind != EventKind::Clicked) return;
    if (IsGameFolder(ui.Text(edit))) {
      ui.CloseModal(w);
      return;
    }
    ui.ShowMessage(GBK("游戏路径不正确！\r\n\r\n请选择 英雄联盟 文件夹\r\n\r\n请重新设置。"), "", MessageBoxKind::Ok,
                   w);
  });
  for (ControlId c : {cancel, closeButton}) {
    ui.SetHandler(c, [&ui, w](const Event& e) {
      if (e.kind == EventKind::Clicked) ui.CloseModal(w);
    });
  }
  // Enter answers 确定, Esc 取消.
  ui.SetDefaultButton(w, ok);
  ui.SetHandler(w, [&ui, w](const Event& e) {
    if (e.kind == EventKind::CancelPressed) ui.CloseModal(w);
  });

  ui.RunModal(w);
  ui.DestroyWindow(w);
}

}  // namespace talvane
