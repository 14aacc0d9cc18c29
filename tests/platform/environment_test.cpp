#include "platform/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace talvane {
namespace {

TEST(Environment, ReadsTheProcessEnvironmentUntilFrozen) {
  setenv("TALVANE_TEST_VALUE", "one", 1);
  EXPECT_EQ(EnvironmentValue("TALVANE_TEST_VALUE"), "one");
  unsetenv("TALVANE_TEST_VALUE");
  EXPECT_EQ(EnvironmentValue("TALVANE_TEST_VALUE"), "");
}

// Frozen, the reads are of the copy while another thread writes variable after variable (each new
// one may move the process's table of them): the reads see the values of the moment of the freeze.
TEST(Environment, AFrozenEnvironmentIsReadSafelyBesideWrites) {
  EXPECT_EXIT(
      {
        setenv("TALVANE_TEST_VALUE", "before", 1);
        FreezeEnvironment();
        std::thread writer([] {
          for (int i = 0; i < 3000; ++i) {
            setenv(("TALVANE_TEST_NEW_" + std::to_string(i)).c_str(), "x", 1);
            setenv("TALVANE_TEST_VALUE", "after", 1);
          }
        });
        bool same = true;
        for (int i = 0; i < 100000; ++i) {
          same = same && EnvironmentValue("TALVANE_TEST_VALUE") == "before" &&
                 EnvironmentValue("TALVANE_TEST_NEW_1").empty();
        }
        writer.join();
        std::_Exit(same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace talvane
