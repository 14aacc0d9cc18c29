#pragma once
// The doctor: what a player runs when something is wrong. It looks at everything the program
// stands on, in the order the program meets it, and changes nothing:
//   game folder       found, and by what (and what the search passed over)
//   Wine prefix       (under Wine) the prefix the game folder lies in and its registry file
//   Wine              (under Wine) whether `wine --version` answers, within a bound
//   registry entry    HKLM\SOFTWARE\Tencent\LOL InstallPath: there, and naming the folder found
//   package list      Game\ClientZips.txt: its lines, line ends (the game's own are CRLF), zero bytes
//   listed packs      program lines whose pack is not in Game\Logz
//   unlisted packs    packs in Game\Logz that no line (listed or parked) names
//   game's own list   how the list differs from the game's own (own_list_check.h)
//   stash             Cross\Teni.txt: present (lines parked) and where it would go
//   hidden attributes what the program marks hidden: Game\Logz, the preview folders, t x d wke.dll
//   hero table        cc.edb opens with the settings' password
//   applied skins     pz.ini's values against the hero table
//   configuration page the settings' page answers, and how fast (bounded)
//   window listing    the watcher's listing of windows answers, and how fast (bounded)
// Each check is a plain function of the game and program folders; the waits are bounded. A stop
// ends the wait under way, and the checks that wait after it are not begun: the report then ends
// with the row of the wait it cut short.

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/result.h"
#include "doctor/doctor_report.h"
#include "game/game_root.h"
#include "platform/windows.h"

namespace talvane {

// What the doctor looks at, and how long it waits. The defaults are this system's; a test lays its
// own out.
struct DoctorSetup {
  std::string programDir;               // GBK program path: settings, cc.edb, pz.ini, lj.ini
  std::optional<std::string> gameRoot;  // given (talvane-cli --game-root): used instead of the search
  std::function<GameRootFound(std::string_view programDir)> findGameRoot;  // default FindGameRoot
  std::string wine = "wine";                                               // the program asked for its version
  std::chrono::milliseconds wineLimit{10000};                              // Wine's first start in a prefix is slow
  std::chrono::milliseconds pageLimit{15000};                              // no answer by then fails
  std::chrono::milliseconds pageSlow{5000};                                // an answer slower than this warns
  std::chrono::milliseconds windowLimit = kWineAnswerLimit + std::chrono::seconds(5);
  std::chrono::milliseconds windowSlow = kWineAnswerLimit;  // a listing slower than this warns
  // The watcher's listing; default ListVisibleWindows.
  std::function<std::vector<WindowRecord>(const WindowListing&)> listWindows;
};

// Every check, in order (the checks that wait only while `stop` is not requested). Never fails as a
// whole: a check that cannot look says so in its row.
DoctorReport RunDoctor(const DoctorSetup& setup, std::stop_token stop = {});

}  // namespace talvane
