#include "heroes/applied_skins.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace talvane {
namespace {

TEST(AppliedSkins, RecordsOneLinePerHeroInSectionS) {
  TempFolder folder;
  const std::string dir = folder.program;
  EXPECT_EQ(ReadAppliedSkinValue(dir, "Ahri"), "");  // no file yet

  ASSERT_TRUE(WriteAppliedSkinValue(dir, "Ahri", 2));
  ASSERT_TRUE(WriteAppliedSkinValue(dir, "Annie", 1));
  ASSERT_TRUE(WriteAppliedSkinValue(dir, "Ahri", 4));  // replaces, never adds a second line
  EXPECT_EQ(ReadAppliedSkinValue(dir, "Ahri"), "4");
  EXPECT_EQ(ReadAppliedSkinValue(dir, "Annie"), "1");
  EXPECT_EQ(ReadAppliedSkinValue(dir, "Zed"), "");
  EXPECT_EQ(ReadFileText(AppliedSkinsPath(dir)), "[s]\r\nAhri=4\r\nAnnie=1\r\n");

  ASSERT_TRUE(DeleteAppliedSkins(dir));
  EXPECT_FALSE(FileExists(AppliedSkinsPath(dir)));
  EXPECT_TRUE(DeleteAppliedSkins(dir));  // nothing left to delete is no failure
  EXPECT_EQ(ReadAppliedSkinValue(dir, "Ahri"), "");
}

TEST(AppliedSkins, ReadsAFileWrittenByHand) {
  TempFolder folder;
  ASSERT_TRUE(WriteFileWhole(AppliedSkinsPath(folder.program), "; note\r\n[S]\r\nahri = 3\r\nAhri=5\r\n"));
  EXPECT_EQ(ReadAppliedSkinValue(folder.program, "Ahri"), "3");  // case-blind names, the first line wins
}

}  // namespace
}  // namespace talvane
