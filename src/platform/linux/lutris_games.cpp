// Lutris' game files, through yaml-cpp. Lutris writes a game's file from its installer's script: a
// `game:` section (exe, prefix, arch, args, working_dir …), a `system:` section, and a section named
// for the runner (`wine:` with its version); the runner itself and the name the library shows are
// kept in Lutris' database, and a file names them (`runner:`, `name:`) only where someone wrote them
// in by hand or the script carried them along.
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "platform/environment.h"
#include "platform/host_path.h"
#include "platform/lutris.h"
#include "text/encoding.h"

namespace talvane {
namespace fs = std::filesystem;

namespace {

// The sections of a file that belong to no runner.
bool IsCommonSection(const std::string& key) {
  return key == "game" || key == "system" || key == "name" || key == "slug" || key == "game_slug" || key == "runner" ||
         key == "year" || key == "version" || key == "requires" || key == "script";
}

bool EndsWithExe(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](char c) { return static_cast<char>(c | 0x20); });
  return tail == ".exe";
}

// Why a file's game runs on another runner than Wine, or nothing when Wine runs it. An explicit
// `runner:` decides; else a runner's section does (`wine:`, or another's); a file with neither is
// taken as Wine's when it names a prefix or a Windows program.
std::optional<std::string> OtherRunner(const YAML::Node& root, const YAML::Node& game) {
  if (const YAML::Node runner = root["runner"]; runner && runner.IsScalar()) {
    if (runner.Scalar() == "wine") return std::nullopt;
    return "its runner is " + runner.Scalar() + ", not wine";
  }
  if (root["wine"]) return std::nullopt;
  for (const auto& entry : root) {
    if (!entry.first.IsScalar() || IsCommonSection(entry.first.Scalar())) continue;
    if (entry.second.IsMap()) return "its runner is " + entry.first.Scalar() + ", not wine";
  }
  const YAML::Node prefix = game["prefix"], exe = game["exe"];
  if (prefix && prefix.IsScalar() && !prefix.Scalar().empty()) return std::nullopt;
  if (exe && exe.IsScalar() && EndsWithExe(exe.Scalar())) return std::nullopt;
  return std::string("it names no Wine prefix and no Windows program");
}

// `~` and $HOME spelt out, as Lutris expands them.
std::string BelowHome(const std::string& path, const fs::path& home) {
  if (path == "~" || path == "$HOME" || path == "${HOME}") return home.string();
  for (const std::string lead : {"~/", "$HOME/", "${HOME}/"}) {
    if (path.rfind(lead, 0) == 0) return (home / path.substr(lead.size())).string();
  }
  return path;
}

// The text of a path value: nothing when absent or empty; an error when it is no plain text.
struct PathValue {
  std::string text;
  std::string odd;  // why the value is not a path; empty when it is one or is absent
};
PathValue PathValueOf(const YAML::Node& game, const char* key) {
  const YAML::Node value = game[key];
  if (!value || value.IsNull()) return {};
  if (!value.IsScalar()) return {{}, std::string("game.") + key + " is not a text"};
  return {value.Scalar(), {}};
}

// The folder above the nearest drive_c that holds `exe`.
fs::path PrefixAbove(const fs::path& exe) {
  for (fs::path at = exe.parent_path(); at.has_relative_path(); at = at.parent_path()) {
    if (SameNameIgnoringCase(at.filename().string(), "drive_c")) return at.parent_path();
  }
  return {};
}

// "league-of-legends-1700000000.yml" -> "league-of-legends"
std::string SlugOf(const fs::path& file) {
  const std::string stem = file.stem().string();
  const size_t dash = stem.rfind('-');
  if (dash == std::string::npos || dash + 1 == stem.size()) return stem;
  const bool digits = std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(dash) + 1, stem.end(),
                                  [](char c) { return c >= '0' && c <= '9'; });
  return digits ? stem.substr(0, dash) : stem;
}

std::string ProgramPathOf(const fs::path& host) {
  std::string path = FromHostPath(host.lexically_normal());
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// One file's game, or why it is passed over.
struct FileGame {
  std::optional<LutrisGame> game;
  std::string passedOver;  // empty when the file holds a Wine game (or none, as a file of no game)
};
FileGame ReadGameFile(const fs::path& file, const fs::path& home) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return {std::nullopt, "it cannot be read: it is not a file"};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {std::nullopt, "it cannot be read"};
  const std::string text(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return {std::nullopt, "it cannot be read"};
  YAML::Node root;
  try {
    root = YAML::Load(text);
  } catch (const YAML::Exception& e) {
    return {std::nullopt, "it is not YAML (" + e.msg + " at line " + std::to_string(e.mark.line + 1) + ")"};
  }
  if (!root.IsMap()) return {std::nullopt, "it holds no sections"};
  const YAML::Node game = root["game"];
  if (!game || !game.IsMap()) return {std::nullopt, "it has no game: section"};
  if (auto other = OtherRunner(root, game)) return {std::nullopt, *other};

  LutrisGame out;
  const YAML::Node name = root["name"];
  out.name = Utf8ToGbk(name && name.IsScalar() && !name.Scalar().empty() ? name.Scalar() : SlugOf(file));

  const PathValue prefix = PathValueOf(game, "prefix");
  const PathValue exe = PathValueOf(game, "exe");
  if (!prefix.odd.empty()) return {std::nullopt, prefix.odd};
  if (!exe.odd.empty()) return {std::nullopt, exe.odd};
  if (!prefix.text.empty()) {
    const fs::path p = BelowHome(prefix.text, home);
    if (p.is_relative()) return {std::nullopt, "game.prefix " + prefix.text + " is a relative path"};
    out.prefix = p.lexically_normal();
  }
  if (!exe.text.empty()) {
    fs::path e = BelowHome(exe.text, home);
    if (e.is_relative()) {
      if (out.prefix.empty()) return {std::nullopt, "game.exe " + exe.text + " is relative and no prefix is named"};
      e = out.prefix / e;
    }
    if (out.prefix.empty()) out.prefix = PrefixAbove(e.lexically_normal());
    out.exe = ProgramPathOf(e);
  }
  if (out.prefix.empty() && out.exe.empty()) return {std::nullopt, "it names neither game.prefix nor game.exe"};
  return {std::move(out), {}};
}

}  // namespace

LutrisGames ReadLutrisGames() {
  LutrisGames out;
  const std::string homeText = EnvironmentValue("HOME");
  if (homeText.empty()) return out;
  const fs::path home = homeText;
  for (const fs::path& folder :
       {home / ".config/lutris/games", home / ".var/app/net.lutris.Lutris/config/lutris/games"}) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().extension() == ".yml") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      FileGame read = ReadGameFile(file, home);
      if (read.game) {
        out.games.push_back(std::move(*read.game));
      } else if (!read.passedOver.empty()) {
        out.passedOver.push_back("the Lutris game file " + file.string() + " is passed over: " + read.passedOver);
      }
    }
  }
  return out;
}

}  // namespace talvane
