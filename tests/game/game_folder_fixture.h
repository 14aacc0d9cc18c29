#pragma once
// The game folder the package list's tests work in.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "game/mount_list.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace talvane {

// A game folder with Game and Cross, as the game installs it.
struct GameFolder : TempFolder {
  GameFolder() {
    std::filesystem::create_directories(host / "Game");
    std::filesystem::create_directories(host / "Cross");
  }
  void SetList(std::optional<std::string> text) { Set(MountListPath(program), std::move(text)); }
  void SetStash(std::optional<std::string> text) { Set(MountStashPath(program), std::move(text)); }
  std::optional<std::string> List() const { return Get(MountListPath(program)); }
  std::optional<std::string> Stash() const { return Get(MountStashPath(program)); }

 private:
  static void Set(const Path& path, std::optional<std::string> text) {
    if (text)
      ASSERT_TRUE(WriteFileWhole(path, *text));
    else
      (void)DeleteFile(path);  // none may be there
  }
  static std::optional<std::string> Get(const Path& path) {
    if (!FileExists(path)) return std::nullopt;
    return ReadFileBytes(path);
  }
};

}  // namespace talvane
