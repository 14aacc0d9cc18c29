#include "heroes/applied_skins.h"

#include "journal/journal.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "text/encoding.h"
#include "text/marker_text.h"

namespace talvane {
namespace {
constexpr std::string_view kSection = "s";
}

std::string AppliedSkinsPath(std::string_view programDir) { return JoinText(programDir, "\\pz.ini"); }

Result<std::string> ReadAppliedSkinValue(std::string_view programDir, std::string_view heroKey) {
  return ReadIniValue(AppliedSkinsPath(programDir), kSection, heroKey);
}

Status WriteAppliedSkinValue(std::string_view programDir, std::string_view heroKey, int skin) {
  const JournalAction action("pz.ini: applied skin");
  const Path path(AppliedSkinsPath(programDir));
  const std::string what = JoinText("pz.ini: ", GbkToUtf8(heroKey), "=", std::to_string(skin));
  const Status written = WriteIniValue(
      path, kSection, heroKey, std::to_string(skin),
      [&](std::string_view before, std::string_view after) { JournalTextComing(path, before, after, what); });
  JournalSettle(path);
  return written;
}

Status DeleteAppliedSkins(std::string_view programDir) {
  const std::string path = AppliedSkinsPath(programDir);
  if (!FileExists(path)) return {};
  return JournalledDeleteText(path, "pz.ini: deleted");
}

}  // namespace talvane
