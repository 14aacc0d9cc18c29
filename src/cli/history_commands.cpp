#include "cli/history_commands.h"

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "cli/folders.h"
#include "cli/options.h"
#include "heroes/change_history.h"
#include "journal/journal.h"
#include "platform/message_box.h"
#include "settings/settings.h"

namespace talvane::cli {
namespace {

// The entry that undid each entry, by number.
std::map<int, int> UndoneBy(const std::vector<JournalEntry>& entries) {
  std::map<int, int> by;
  for (const JournalEntry& e : entries) {
    for (const int n : e.undoes) by[n] = e.number;
  }
  return by;
}

// Opens the program folder's hero table without a word when it cannot be: only an undo of a hero
// record needs it, and that undo then says why it cannot reach the record.
class QuietBoxes : public MessageBoxes {
 public:
  void ShowOk(std::string_view, std::string_view) override {}
};
bool TryOpenProgramHeroTable(const std::string& programDir, HeroTable& table) {
  const Settings settings = LoadSettings(programDir);
  if (!settings.problem.empty()) return false;
  QuietBoxes boxes;
  return table.Open(HeroDatabasePath(programDir), settings.heroDbPassword, boxes);
}

}  // namespace

int History(const Args& args) {
  const Options options(args, {"--program-dir"});
  if (!options.error().empty()) return UsageError("history", options.error());
  if (auto unknown = options.Unknown({"--json", "--program-dir"})) {
    return UsageError("history", "unknown option " + *unknown);
  }
  if (!options.positional().empty()) return UsageError("history", "takes no arguments");
  // A hero record's change that a stopped process left pending is settled by the record itself.
  const std::string programDir = ProgramDirOf(options);
  {
    HeroTable table;
    if (TryOpenProgramHeroTable(programDir, table)) {
      ProgramJournal().SettleRecords(HeroTableRecordAccess(table));
      table.Close(HeroDatabasePath(programDir));
    }
  }
  const Result<std::vector<JournalEntry>> entries = ProgramJournal().Entries();
  if (!entries) {
    std::fprintf(stderr, "talvane-cli history: %s\n", entries.reason().c_str());
    return 1;
  }
  const std::map<int, int> undoneBy = UndoneBy(*entries);
  if (options.Has("--json")) {
    nlohmann::json out = nlohmann::json::array();
    for (const JournalEntry& e : *entries) {
      nlohmann::json changes = nlohmann::json::array();
      for (const JournalItem& item : e.items) {
        changes.push_back({{"kind", item.kind == TargetKind::Text   ? "text"
                                    : item.kind == TargetKind::Pack ? "pack"
                                                                    : "record"},
                           {"what", item.what},
                           {"pending", item.pending.has_value()},
                           {"unexplained", item.unexplained}});
      }
      const auto by = undoneBy.find(e.number);
      out.push_back({{"number", e.number},
                     {"time", e.time},
                     {"action", e.action},
                     {"what", e.What()},
                     {"undoes", e.undoes},
                     {"undoneBy", by == undoneBy.end() ? 0 : by->second},
                     {"inProgress", e.open},
                     {"changes", changes}});
    }
    std::printf("%s\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return 0;
  }
  if (entries->empty()) {
    std::printf("no changes recorded\n");
    return 0;
  }
  for (const JournalEntry& e : *entries) {
    std::string note;
    if (const auto by = undoneBy.find(e.number); by != undoneBy.end())
      note = " (undone by " + std::to_string(by->second) + ")";
    if (e.open) note += " (in progress)";
    std::printf("%4d  %s  %s%s\n      %s\n", e.number, e.time.c_str(), e.action.c_str(), note.c_str(),
                e.What().c_str());
  }
  return 0;
}

int Undo(const Args& args) {
  const Options options(args, {"--program-dir"});
  if (!options.error().empty()) return UsageError("undo", options.error());
  if (auto unknown = options.Unknown({"--program-dir"})) return UsageError("undo", "unknown option " + *unknown);
  const Args& p = options.positional();
  if (p.size() > 1) return UsageError("undo", "give at most one change number");
  int number = 0;
  if (!p.empty()) {
    if (p[0].empty() || p[0].size() > 8 || p[0].find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(p[0]) < 1) {
      return UsageError("undo", "the change number must be a number from 1 (see talvane-cli history)");
    }
    number = std::stoi(p[0]);
  }
  // The hero records of a change come back through the program folder's hero table; a change
  // that touched none needs no table, and one that cannot be opened only stops an undo that does.
  const std::string programDir = ProgramDirOf(options);
  HeroTable table;
  const bool opened = TryOpenProgramHeroTable(programDir, table);
  const Result<UndoOutcome> undone = UndoChange(number, table, "talvane-cli undo" + (p.empty() ? "" : " " + p[0]));
  if (opened) table.Close(HeroDatabasePath(programDir));
  if (!undone) {
    std::fprintf(stderr, "talvane-cli undo: %s\n", undone.reason().c_str());
    return 1;
  }
  std::printf("undid change %d: %s\n", undone->undone, undone->what.c_str());
  for (const int n : undone->withIt) std::printf("and first the later change %d of the same files\n", n);
  for (const std::string& note : undone->notes) std::fprintf(stderr, "talvane-cli undo: %s\n", note.c_str());
  return 0;
}

}  // namespace talvane::cli
