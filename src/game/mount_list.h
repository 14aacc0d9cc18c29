#pragma once
// The three files through which packs reach the game, below a game folder:
//   MountList  = <game>\Game\ClientZips.txt  the game's own package list, "\r\n" between lines
//   ModFolder  = <game>\Game\Logz            the program's packages, hidden
//   MountStash = <game>\Cross\Teni.txt       the program's lines while the program is not running
// A program line is a MountList line that contains "Logz\" (letter case counts); every other line
// belongs to the game and is never changed.
//
// Every change they make goes through the journal (journal/journal.h) before it is made.
//
// Each operation reads and writes whole files under one lock, shared by the threads of this process
// and, through a lock file beside MountList, by every other process of the program (the window and
// talvane-cli). A failed read gives the empty text; a failed write changes nothing of what the
// operation goes on to do, and the operation's result tells the first such failure. Every change
// to the game folder and every failure is logged, naming the file and the line. With no game
// folder (an empty one) every operation does nothing, rather than work on the bare paths
// "\Game\ClientZips.txt" and "\Cross\Teni.txt".

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/path.h"

namespace talvane {

Path MountListPath(const Path& gameRoot);
Path ModFolderPath(const Path& gameRoot);
Path MountStashPath(const Path& gameRoot);

// The program's lines leave MountList (which keeps the game lines, each ending with "\r\n") and
// wait in MountStash, in their order, for the next start.
Status WithdrawModLines(const Path& gameRoot);

// Puts the stashed lines back after the game's lines and deletes MountStash. When MountList still
// holds a "Logz\he" line the program's lines never left, and the stash is dropped instead.
Status RestoreModLines(const Path& gameRoot);

// Cuts MountList off just before its first program line; nothing goes to MountStash.
Status CutModLines(const Path& gameRoot);

// Names a package in MountList: replaces the first line holding the match text, or appends a line.
// While the program's lines wait in MountStash (and MountList holds no "Logz\he" line, with which
// the next restore would drop the stash), the line joins them there instead, by the same rule: the
// restore then brings back one line per match text, the newest.
Status AddModLine(std::string_view fileName, std::string_view matchText, const Path& gameRoot);

// Takes the first line holding the match text out of MountList; when MountList has none and the
// program's lines wait in MountStash, out of MountStash, so that the next restore does not bring it
// back.
Status RemoveModLine(std::string_view matchText, const Path& gameRoot);

// The program's lines as they stand, read under the lock and changing nothing: MountList's
// program lines and MountStash's lines that are program lines, each in its order, without their
// line ends. Fails with the reason when a file is there but cannot be read.
struct ModLines {
  std::vector<std::string> listed;  // in MountList
  std::vector<std::string> parked;  // in MountStash
};
Result<ModLines> ReadModLines(const Path& gameRoot);

// Deletes ModFolder, writes the game's stock package list into MountList and deletes MountStash.
// When no stock text can be had from the page, the game's own list that the program kept the first
// time it changed the folder is written (game/game_own_list.h); without that either, MountList
// keeps its game lines and loses only the program's. `sourceUsed`, when given, tells which it was.
enum class StockListSource { Page, KeptCopy, None };
Status RestoreStockMountList(const Path& gameRoot, const std::function<std::string()>& fetchStockText,
                             StockListSource* sourceUsed = nullptr);

// Removes what writers of a process that was killed left in the three files' folders: a pack half
// downloaded into ModFolder, a list half rewritten beside MountList or MountStash (the hidden
// ".NAME.talvane-tmp-PID-N" files of platform/files.h). Each removal is logged. The count removed.
int RemoveGameFolderLeftovers(const Path& gameRoot);

}  // namespace talvane
