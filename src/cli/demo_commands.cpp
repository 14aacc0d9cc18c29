#include "cli/demo_commands.h"

#include <cstdio>
#include <filesystem>

#include "cli/folders.h"
#include "cli/options.h"
#include "cli/terminal.h"
#include "game_folder.h"
#include "platform/ini.h"
#include "platform/path.h"
#include "platform/program_dir.h"
#include "site_paths.h"
#include "text/marker_text.h"

namespace talvane::cli {
namespace {

namespace fs = std::filesystem;

int GameFolder(const Args& args) {
  const Options options(args, {});
  if (auto unknown = options.Unknown({"--reset"})) return UsageError("demo game-folder", "unknown option " + *unknown);
  if (options.positional().size() != 1) return UsageError("demo game-folder", "give the folder to make it in");
  const fs::path root = demo::MakeSandboxGameFolder(ArgPath(options.positional()[0]), options.Has("--reset"));
  if (root.empty()) {
    std::fprintf(stderr, "talvane-cli demo game-folder: cannot make the game folder in %s\n",
                 options.positional()[0].c_str());
    return 1;
  }
  std::printf("%s\n", Path::FromHost(fs::absolute(root).lexically_normal()).Shown().c_str());
  return 0;
}

// The settings file's addresses, all on the demo site at `base`.
struct Address {
  std::string_view key, path;
};
constexpr Address kAddresses[] = {
    {"RemotePage", demo::kConfigPagePath},
    {"StockListPage", demo::kStockPagePath},
    {"UpdatePage", demo::kUpdatePagePath},
    {"ProductSite", ""},
    {"SkinPictureSite", ""},
    {"ItemShopPage", demo::kItemShopPath},
    {"FreeHeroScript", demo::kFreeHeroScriptPath},
};

int Settings(const Args& args) {
  const Options options(args, {"--port", "--program-dir", "--game-folder"});
  if (!options.error().empty()) return UsageError("demo settings", options.error());
  if (auto unknown = options.Unknown({"--port", "--program-dir", "--game-folder"}))
    return UsageError("demo settings", "unknown option " + *unknown);
  if (!options.positional().empty()) return UsageError("demo settings", "takes options only");
  const int port = WholeNumber(options.Last("--port").value_or("")).value_or(0);
  if (port <= 0 || port > 65535) return UsageError("demo settings", "give the demo site's --port");

  const std::string programDir =
      options.Last("--program-dir") ? ArgText(*options.Last("--program-dir")) : OwnProgramDirOrExit();
  const std::string settingsFile = JoinText(programDir, "\\", kSettingsFileName);
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
  for (const Address& a : kAddresses) {
    if (Status written = WriteIniValue(settingsFile, "addresses", a.key, base + std::string(a.path)); !written) {
      std::fprintf(stderr, "talvane-cli demo settings: %s\n", written.reason().c_str());
      return 1;
    }
  }

  // lj.ini names the sandbox game folder, made beside the program when no other is given.
  const fs::path parent =
      options.Last("--game-folder") ? ArgPath(*options.Last("--game-folder")) : Path(programDir).Host() / "demo-game";
  const fs::path root = demo::MakeSandboxGameFolder(parent);
  const std::string gameSetting = JoinText(programDir, "\\lj.ini");
  const Status named = root.empty() ? Status(Failure{"cannot make the sandbox game folder"})
                                    : WriteIniValue(gameSetting, "lujin", "lujin",
                                                    Path::FromHost(fs::absolute(root).lexically_normal()).Text());
  if (!named) {
    std::fprintf(stderr, "talvane-cli demo settings: cannot name the sandbox game folder in %s: %s\n",
                 ShownPath(gameSetting).c_str(), named.reason().c_str());
    return 1;
  }
  std::printf("%s\n%s\n", ShownPath(settingsFile).c_str(), ShownPath(gameSetting).c_str());
  return 0;
}

}  // namespace

int Demo(const Args& args) {
  if (!args.empty() && args[0] == "game-folder") return GameFolder(Args(args.begin() + 1, args.end()));
  if (!args.empty() && args[0] == "settings") return Settings(Args(args.begin() + 1, args.end()));
  return UsageError("demo", "give game-folder DIR or settings --port N");
}

}  // namespace talvane::cli
