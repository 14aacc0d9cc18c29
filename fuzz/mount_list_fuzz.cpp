// Runs the package-list operations on arbitrary ClientZips.txt and Teni.txt bytes in a real game
// folder, and holds each to what it keeps of the game's lines:
//   withdraw  the game lines stay, in order; the program lines move to the stash, in order
//   restore   the list's lines stay and the stash's lines the list lacks follow them
//   cut       the lines before the first program line stay, and nothing else (by design)
//   add       the game lines stay (an empty list gets an empty first line); while the stash takes
//             the line, the list is not touched
//   remove    the first line holding the match goes, and no other (the list's first line leaves
//             an empty line); the stash is used only when the list holds no such line
//   stock     the stock text replaces the list; without one, the game lines stay
// and a file holding a zero byte is never changed (the stock restore deletes the stash, whatever it
// holds: that is its purpose). Input layout: one byte of operation, stash and choices, two bytes of the
// list's length, then the list's bytes and the stash's.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "game/game_own_list.h"
#include "game/mount_list.h"
#include "platform/files.h"
#include "tests/support/log_folder.h"
#include "tests/support/temp_folder.h"
#include "text/marker_text.h"

namespace {

using talvane::fuzz::Check;
namespace fs = std::filesystem;

const talvane::TempFolder& Game() {
  // The operations log what they do: into a log of the run's own, not the user's.
  static const talvane::testing::LogFolder log;
  static const talvane::TempFolder folder;
  static const bool made = [] {
    fs::create_directories(folder.host / "Game");
    fs::create_directories(folder.host / "Cross");
    return true;
  }();
  (void)made;
  return folder;
}

std::optional<std::string> Read(const talvane::Path& path) {
  if (!talvane::FileExists(path)) return std::nullopt;
  return talvane::ReadFileBytes(path);
}

void Put(const talvane::Path& path, const std::optional<std::string>& bytes) {
  if (bytes) {
    Check(talvane::WriteFileWhole(path, *bytes).ok());
  } else {
    (void)talvane::DeleteFile(path);  // a file that was not there is as good as deleted
  }
}

// The lines of a file as the operations read them: a bare "\n" ends a line as "\r\n" does; a CR
// before the line end is the file's way of ending it, not part of the line.
std::vector<std::string> Lines(const std::optional<std::string>& bytes) {
  if (!bytes) return {};
  std::string text;
  for (size_t i = 0; i < bytes->size(); ++i) {
    if ((*bytes)[i] == '\n' && (i == 0 || (*bytes)[i - 1] != '\r')) text += '\r';
    text += (*bytes)[i];
  }
  // A line ends at the bytes CR LF, whatever character its last byte would begin.
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
    lines.push_back(text.substr(begin, end - begin));
  }
  if (begin < text.size()) lines.push_back(text.substr(begin));
  for (std::string& line : lines) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return lines;
}

bool IsProgramLine(std::string_view line) { return talvane::FindText(line, "Logz\\") != -1; }

std::vector<std::string> Only(const std::vector<std::string>& lines, bool program) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (IsProgramLine(line) == program) out.push_back(line);
  }
  return out;
}

bool StartsWith(const std::vector<std::string>& lines, const std::vector<std::string>& head) {
  return lines.size() >= head.size() && std::equal(head.begin(), head.end(), lines.begin());
}

bool HoldsZero(const std::optional<std::string>& bytes) { return bytes && bytes->find('\0') != std::string::npos; }

constexpr std::string_view kMatches[] = {"Logz\\he", "Logz\\ditu", "Logz\\my.zip", "Logz\\"};
constexpr std::string_view kFiles[] = {"he3.zip", "ditu2.zip", "my.zip", "jiemain1.zip"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvane;
  if (size < 3) return 0;
  // Operations 6 and 7 are the stock restore without a stock text.
  const int operation = std::min(data[0] & 7, 5);
  const bool stashPresent = (data[0] & 0x08) != 0;
  const std::string_view match = kMatches[(data[0] >> 4) & 3];
  const std::string_view file = kFiles[(data[0] >> 6) & 3];
  const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const size_t listSize = std::min<size_t>(rest.size(), data[1] | (data[2] << 8));
  const std::optional<std::string> list{std::string(rest.substr(0, listSize))};
  const std::optional<std::string> stash =
      stashPresent ? std::optional<std::string>(std::string(rest.substr(listSize))) : std::nullopt;

  const std::string& root = Game().program;
  const talvane::Path listPath = MountListPath(root), stashPath = MountStashPath(root);
  Put(listPath, list);
  Put(stashPath, stash);
  const std::string stockText = (data[0] & 7) == 5 ? "DATA\\S1.wad\r\nDATA\\S2.wad\r\n" : "";
  // Each input starts from a game folder the program has not changed yet: no copy of the game's
  // own list is kept from an earlier input (the stock restore would take that copy in place of the
  // list's game lines; the journal's suite holds that case).
  if (const talvane::Path kept = GameOwnListPath(talvane::Path(root)); !kept.empty() && FileExists(kept)) {
    (void)DeleteFile(kept);
  }

  switch (operation) {
    case 0:
      (void)WithdrawModLines(root);
      break;
    case 1:
      (void)RestoreModLines(root);
      break;
    case 2:
      (void)CutModLines(root);
      break;
    case 3:
      (void)AddModLine(file, match, root);
      break;
    case 4:
      (void)RemoveModLine(match, root);
      break;
    case 5:
      (void)RestoreStockMountList(root, [&] { return stockText; });
      break;
  }
  const std::optional<std::string> listAfter = Read(listPath), stashAfter = Read(stashPath);

  if (HoldsZero(list)) {
    Check(listAfter == list);
    Check(stashAfter == stash);
    return 0;
  }
  if (HoldsZero(stash) && operation != 5) Check(stashAfter == stash);

  const std::vector<std::string> lines = Lines(list), linesAfter = Lines(listAfter);
  const std::vector<std::string> game = Only(lines, false), program = Only(lines, true);
  const bool stashTakesLines = stash && !HoldsZero(stash);
  switch (operation) {
    case 0:
      if (!stashTakesLines && stash) {
        Check(listAfter == list);
      } else if (program.empty() && stash) {
        Check(listAfter == list && stashAfter == stash);
      } else {
        Check(Only(linesAfter, false) == game && Only(linesAfter, true).empty());
        Check(Lines(stashAfter) == program);
      }
      break;
    case 1:
      if (!stash || HoldsZero(stash) || FindText(*list, "Logz\\he") != -1) {
        Check(listAfter == list);
      } else {
        std::vector<std::string> joined = lines;
        for (const std::string& line : Lines(stash)) {
          if (std::find(lines.begin(), lines.end(), line) == lines.end()) joined.push_back(line);
        }
        Check(linesAfter == joined);
        Check(!stashAfter);
      }
      break;
    case 2: {
      std::vector<std::string> kept;
      for (const std::string& line : lines) {
        if (IsProgramLine(line)) break;
        kept.push_back(line);
      }
      Check(linesAfter == kept);
      break;
    }
    case 3:
      if (stash && FindText(*list, "Logz\\he") == -1) {
        Check(listAfter == list);
      } else if (list->empty()) {
        // An empty list begins with an empty line, as the game's lists do.
        Check(Only(linesAfter, false) == std::vector<std::string>{""});
      } else {
        Check(Only(linesAfter, false) == game);
      }
      break;
    case 4: {
      // The first line holding the match goes, with the line break before it; the list's first
      // line leaves its line break behind, as an empty line.
      const auto removed = std::find_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return FindText(line, match) != -1; });
      if (removed == lines.end()) {
        Check(listAfter == list);
        break;
      }
      std::vector<std::string> expected = lines;
      if (removed == lines.begin() && list->find('\n') != std::string::npos) {
        expected.front().clear();
      } else {
        expected.erase(expected.begin() + (removed - lines.begin()));
      }
      // The last line going with the break before it leaves the line before it without one: when
      // that was an empty line, the list no longer shows it.
      std::vector<std::string> after = linesAfter;
      while (!expected.empty() && expected.back().empty()) expected.pop_back();
      while (!after.empty() && after.back().empty()) after.pop_back();
      Check(after == expected && stashAfter == stash);
      break;
    }
    case 5:
      if (!stockText.empty()) {
        Check(listAfter == stockText);
      } else {
        Check(Only(linesAfter, false) == game && Only(linesAfter, true).empty());
      }
      Check(!stashAfter);
      break;
  }
  return 0;
}
