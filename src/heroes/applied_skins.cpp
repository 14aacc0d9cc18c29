#include "heroes/applied_skins.h"

#include "platform/files.h"
#include "platform/ini.h"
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
  return WriteIniValue(AppliedSkinsPath(programDir), kSection, heroKey, std::to_string(skin));
}

Status DeleteAppliedSkins(std::string_view programDir) {
  const std::string path = AppliedSkinsPath(programDir);
  if (!FileExists(path)) return {};
  return DeleteFile(path);
}

}  // namespace talvane
