#pragma once
// What the doctor reports: one row per check, in the order the checks run, each with its state, what
// it found and the one thing to do about it. The terminal shows the English texts; the window shows
// the same rows in Chinese (GBK).

#include <string>
#include <string_view>
#include <vector>

namespace talvane {

enum class CheckState {
  Ok,
  Warn,      // works, but something is off that may bite
  Fail,      // the program cannot do its work here until it is fixed
  NotKnown,  // the check cannot tell (yet): neither good nor bad
};

struct DoctorCheck {
  std::string check;  // the check's name on the terminal and in --json: "package list"
  CheckState state = CheckState::Ok;
  std::string detail;  // what it found (English, UTF-8)
  std::string fix;     // what to do, one line (English, UTF-8); empty when nothing is to be done
  // The same for the window (GBK): its name, what it found, what to do.
  std::string titleGbk, detailGbk, fixGbk;
};

using DoctorReport = std::vector<DoctorCheck>;

// "OK", "WARN", "FAIL", "NOT KNOWN".
std::string_view CheckStateName(CheckState state);
// The window's words (GBK): "正常", "警告", "错误", "未知".
const std::string& CheckStateWord(CheckState state);

// Whether any check failed: talvane-cli doctor then exits 1.
bool DoctorFailed(const DoctorReport& report);

// The report as the terminal shows it (UTF-8): a line "STATE  check: detail" per check and, under
// it, "       fix: …" where there is something to do.
std::string DoctorReportLines(const DoctorReport& report);

// The report as the window shows it (GBK), "\r\n" between lines: "[正常] 游戏目录：…" and "    解决：…".
std::string DoctorReportText(const DoctorReport& report);

}  // namespace talvane
