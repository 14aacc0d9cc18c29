#include "cli/doctor_command.h"

#include <cstdio>

#include "cli/folders.h"
#include "cli/options.h"
#include "cli/terminal.h"
#include "doctor/doctor.h"

namespace talvane::cli {

int Doctor(const Args& args) {
  const Options options(args, {"--program-dir", "--game-root"});
  if (!options.error().empty()) return UsageError("doctor", options.error());
  if (auto unknown = options.Unknown({"--program-dir", "--game-root", "--json"})) {
    return UsageError("doctor", "unknown option " + *unknown);
  }
  if (!options.positional().empty()) return UsageError("doctor", "takes no arguments");
  DoctorSetup setup;
  setup.programDir = ProgramDirOf(options);
  if (const auto root = options.Last("--game-root")) setup.gameRoot = ArgText(*root);
  const DoctorReport report = RunDoctor(setup);
  if (options.Has("--json")) {
    nlohmann::json rows = nlohmann::json::array();
    for (const DoctorCheck& c : report) {
      rows.push_back({{"check", c.check}, {"state", CheckStateName(c.state)}, {"detail", c.detail}, {"fix", c.fix}});
    }
    PrintJson(rows);
  } else {
    const std::string lines = DoctorReportLines(report);
    std::fwrite(lines.data(), 1, lines.size(), stdout);
  }
  return DoctorFailed(report) ? 1 : 0;
}

}  // namespace talvane::cli
