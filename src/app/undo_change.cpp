/*
 * Runs the menu's undo on the UI thread: it reads the journal's entries, picks the last one that
 * can be undone, asks for a Yes and hands the entry's number to the core UndoChange. Afterwards it
 * refills the hero grid and pack pages, then shows either the failure's reason or a success text
 * with the outcome's notes.
 */
#include "app/undo_change.h"

#include <algorithm>

#include "app/hero_page.h"
#include "app/pack_pages.h"
#include "heroes/change_history.h"
#include "journal/journal.h"
#include "platform/log.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {

void UndoLastChange(AppState& app) {
  Toolkit& ui = app.ui();
  const Result<std::vector<JournalEntry>> entries = ProgramJournal().Entries();
  if (!entries) {
    ui.ShowMessage(JoinText(GBK("无法读取修改记录：\r\n\r\n"), Utf8ToGbk(entries.reason())), GBK("提示"),
                   MessageBoxKind::Ok, app.main.window);
    return;
  }
  // A last of 0, or a number that no entry holds, ends with the same "nothing to undo" message and
  // changes nothing.
  const int last = LastUndoableEntry(*entries);
  const auto entry =
      std::find_if(entries->begin(), entries->end(), [last](const JournalEntry& e) { return e.number == last; });
  if (last == 0 || entry == entries->end()) {
    ui.ShowMessage(GBK("没有可以撤销的修改。"), GBK("提示"), MessageBoxKind::Ok, app.main.window);
    return;
  }
  const std::string question = JoinText(GBK("是否撤销上一次修改："), Utf8ToGbk(entry->What()), GBK("？"));
  if (ui.ShowMessage(question, GBK("询问"), MessageBoxKind::YesNoQuestion, app.main.window) != MessageAnswer::Yes) {
    return;
  }
  const Result<UndoOutcome> undone = UndoChange(last, app.heroes, "window: 撤销");
  // Whatever the undo reached, the pages show the files as they now are.
  FillAllHeroes(app);
  ShowWhatIsInstalled(app);
  if (!undone) {
    LogLine("undo: " + undone.reason());
    ui.ShowMessage(JoinText(GBK("撤销未能完成：\r\n\r\n"), Utf8ToGbk(undone.reason())), GBK("提示"), MessageBoxKind::Ok,
                   app.main.window);
    return;
  }
  std::string text = GBK("撤销完成！");
  // Each note is converted from UTF-8 to GBK and added on its own line under the success text.
  for (const std::string& note : undone->notes) text += JoinText("\r\n", Utf8ToGbk(note));
  ui.ShowMessage(text, GBK("提示"), MessageBoxKind::Ok, app.main.window);
}

}  // namespace talvane
