#pragma once
// The Wine games that Lutris keeps, from its game files: one YAML file per game,
// "<slug>-<timestamp>.yml", in ~/.config/lutris/games/ and, for the Flatpak of Lutris, in
// ~/.var/app/net.lutris.Lutris/config/lutris/games/ — that folder second, and each folder's files in
// the order of their names. Of a file the game search needs only `game.prefix` (the Wine prefix) and
// `game.exe` (the program Lutris starts). On Windows there is no Lutris: no games.

#include <filesystem>
#include <string>
#include <vector>

namespace talvane {

struct LutrisGame {
  std::string name;  // GBK: the game's name as Lutris shows it: the file's `name:`, else its slug
  // The Wine prefix: `game.prefix`, else the folder above the drive_c that holds `game.exe`; empty
  // when neither names one.
  std::filesystem::path prefix;
  // `game.exe` as a program path (GBK, components joined with '\'); empty when the file names none.
  std::string exe;
};

struct LutrisGames {
  std::vector<LutrisGame> games;  // in the order of the files
  // The files passed over, each with why (UTF-8, English, for the log): not readable, not YAML,
  // another runner than Wine, values of the wrong kind.
  std::vector<std::string> passedOver;
};

// `~`, `~/…`, `$HOME/…` and `${HOME}/…` in a path are taken below $HOME; an exe path that is
// relative lies below the prefix, as Lutris puts a game's files there; a relative prefix names no
// folder and passes the file over.
LutrisGames ReadLutrisGames();

}  // namespace talvane
