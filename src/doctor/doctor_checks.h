#pragma once
// The doctor's checks one by one, for RunDoctor (doctor.h) and its tests. Each returns its row;
// none changes anything.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "doctor/doctor.h"
#include "doctor/doctor_report.h"
#include "heroes/hero_table.h"
#include "platform/path.h"

namespace talvane {

// A row: the check's English name and window title, its state, what it found and what to do.
DoctorCheck DoctorRow(std::string check, std::string titleGbk, CheckState state, std::string detail,
                      std::string detailGbk, std::string fix = {}, std::string fixGbk = {});

// The row of a check that needs a game folder when none was found.
DoctorCheck NoGameFolderRow(std::string check, std::string titleGbk);

// The game folder to look in (GBK; empty when none), with its row.
struct GameFolderCheck {
  std::string folder;
  DoctorCheck row;
};
GameFolderCheck CheckGameFolder(const DoctorSetup& setup);

// The Wine prefix the game folder lies in (else the program's own), with its row.
struct WinePrefixCheck {
  std::filesystem::path prefix;
  DoctorCheck row;
};
WinePrefixCheck CheckWinePrefix(const std::string& gameRoot);
DoctorCheck CheckWine(const std::filesystem::path& prefix, const DoctorSetup& setup);
DoctorCheck CheckRegistryEntry(const std::string& gameRoot);

DoctorCheck CheckPackageList(const Path& gameRoot);
DoctorCheck CheckListedPacks(const Path& gameRoot);
DoctorCheck CheckUnlistedPacks(const Path& gameRoot);
DoctorCheck CheckStash(const Path& gameRoot);
// `gameRoot` may be empty: the program folder's marks are looked at all the same.
DoctorCheck CheckHiddenAttributes(const std::string& programDir, const std::string& gameRoot);

// The hero table opened as the program opens it, for the check of pz.ini after it.
DoctorCheck CheckHeroTable(const std::string& programDir, HeroTable& table);
DoctorCheck CheckAppliedSkins(const std::string& programDir, HeroTable& table);

DoctorCheck CheckConfigurationPage(const std::string& programDir, const DoctorSetup& setup, std::stop_token stop);
DoctorCheck CheckWindowListing(const DoctorSetup& setup, std::stop_token stop);

// Runs `work` on a thread of its own and waits for it at most `limit`: its answer and how long it
// took, or nothing when it had not answered by then. Past the limit, or on `stop`, the work is asked
// to stop through its token and joined: it must end soon after.
template <typename T>
struct Timed {
  std::optional<T> answer;
  std::chrono::milliseconds took{0};
};
template <typename T>
Timed<T> RunWithin(std::chrono::milliseconds limit, std::stop_token stop, std::function<T(std::stop_token)> work);

}  // namespace talvane

#include "doctor/run_within.h"
