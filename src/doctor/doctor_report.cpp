/*
 * Turns a doctor report into its two shown forms. Each row's state becomes an English name or a
 * GBK word. The rows are joined either into terminal lines (UTF-8, LF after each) or into window
 * text (GBK, CRLF between rows). DoctorFailed looks only for a Fail state.
 */
#include "doctor/doctor_report.h"

#include <algorithm>

#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {

std::string_view CheckStateName(CheckState state) {
  switch (state) {
    case CheckState::Ok:
      return "OK";
    case CheckState::Warn:
      return "WARN";
    case CheckState::Fail:
      return "FAIL";
    case CheckState::NotKnown:
      return "NOT KNOWN";
  }
  // Reached only for a value outside the enum's four, which then reads as not known.
  return "NOT KNOWN";
}

const std::string& CheckStateWord(CheckState state) {
  switch (state) {
    case CheckState::Ok:
      return GBK("正常");
    case CheckState::Warn:
      return GBK("警告");
    case CheckState::Fail:
      return GBK("错误");
    case CheckState::NotKnown:
      return GBK("未知");
  }
  return GBK("未知");
}

bool DoctorFailed(const DoctorReport& report) {
  return std::any_of(report.begin(), report.end(), [](const DoctorCheck& c) { return c.state == CheckState::Fail; });
}

std::string DoctorReportLines(const DoctorReport& report) {
  std::string lines;
  for (const DoctorCheck& c : report) {
    std::string state(CheckStateName(c.state));
    // Pads the state to nine characters, the width of "NOT KNOWN", so every check name starts in
    // one column: "OK" gains seven spaces.
    state.resize(std::max<size_t>(state.size(), 9), ' ');
    lines += state + "  " + c.check + ": " + c.detail + "\n";
    if (!c.fix.empty()) lines += "           fix: " + c.fix + "\n";
  }
  return lines;
}

std::string DoctorReportText(const DoctorReport& report) {
  std::string text;
  for (const DoctorCheck& c : report) {
    // The separator goes before every row but the first, so the text ends without a line end.
    if (!text.empty()) text += "\r\n";
    text += JoinText("[", CheckStateWord(c.state), "] ", c.titleGbk, GBK("："), c.detailGbk);
    if (!c.fixGbk.empty()) text += JoinText("\r\n    ", GBK("解决："), c.fixGbk);
  }
  return text;
}

}  // namespace talvane
