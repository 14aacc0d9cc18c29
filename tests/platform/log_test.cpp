#include "platform/log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "platform/state_folder.h"
#include "platform/testing/log.h"
#include "tests/support/log_folder.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

// Whether the bytes are well-formed UTF-8 (no stray continuation byte, no cut sequence, no
// overlong form, nothing past U+10FFFF or in the surrogates).
bool IsWholeUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > s.size()) return false;
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// "2026-12-15T19:45:39Z platform_tests[4242] text"
const std::regex kLine(R"((\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ) ([^\[ ]+)\[(\d+)\] (.*))");

class LogTest : public ::testing::Test {
 protected:
  void TearDown() override { SetLogSizeLimit(std::int64_t{1} << 20); }
  testing::LogFolder log_;
};

TEST_F(LogTest, ALineIsStampedWholeUtf8MadeWithItsFolder) {
  EXPECT_FALSE(fs::exists(log_.logFile().parent_path()));
  const std::string gameFolder = GbkToUtf8(GBK("D:\\英雄联盟\\Game"));
  LogLine("mount: added to " + gameFolder);
  LogLine("two\nlines\r\nand a bad byte \xFF here");

  const std::vector<std::string> lines = log_.Lines();
  ASSERT_EQ(lines.size(), 2u) << log_.Text();
  for (const std::string& line : lines) {
    EXPECT_TRUE(IsWholeUtf8(line)) << line;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, kLine)) << line;
    EXPECT_EQ(m[2], program_invocation_short_name);
    EXPECT_EQ(m[3], std::to_string(getpid()));
  }
  EXPECT_NE(lines[0].find("] mount: added to D:\\英雄联盟\\Game"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("] two lines  and a bad byte \xEF\xBF\xBD here"), std::string::npos) << lines[1];
}

TEST_F(LogTest, RotationKeepsEachFileWithinItsLimitAndTheNewestLines) {
  constexpr std::int64_t kLimit = 2000;
  SetLogSizeLimit(kLimit);
  for (int i = 0; i < 200; ++i) LogLine("line " + std::to_string(i) + std::string(20, '.'));
  ASSERT_TRUE(fs::exists(log_.oldLogFile()));
  EXPECT_LE(static_cast<std::int64_t>(fs::file_size(log_.logFile())), kLimit);
  EXPECT_LE(static_cast<std::int64_t>(fs::file_size(log_.oldLogFile())), kLimit);
  const std::vector<std::string> lines = log_.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("] line 199."), std::string::npos) << lines.back();
  // What the two files keep runs on without a gap up to the newest line.
  const int first = 200 - static_cast<int>(lines.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    EXPECT_NE(lines[k].find("] line " + std::to_string(first + static_cast<int>(k)) + "."), std::string::npos)
        << lines[k];
  }
}

// Two processes log at once across one rotation: every line of each is in one of the two files,
// whole, once.
TEST_F(LogTest, TwoProcessesAppendingAtOnceLoseNoLine) {
  constexpr int kLines = 300;
  constexpr std::int64_t kLimit = 30000;  // the two write about 40 KB: one rotation, nothing dropped
  SetLogSizeLimit(kLimit);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      for (int i = 0; i < kLines; ++i) LogLine("writer " + std::to_string(c) + " line " + std::to_string(i) + " end");
      _exit(0);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  EXPECT_TRUE(fs::exists(log_.oldLogFile()));
  EXPECT_LE(static_cast<std::int64_t>(fs::file_size(log_.logFile())), kLimit);
  EXPECT_LE(static_cast<std::int64_t>(fs::file_size(log_.oldLogFile())), kLimit);
  const std::regex body(R"(writer (\d) line (\d+) end)");
  std::map<std::pair<int, int>, int> seen;
  for (const std::string& line : log_.Lines()) {
    std::smatch m, b;
    ASSERT_TRUE(std::regex_match(line, m, kLine)) << line;
    const std::string text = m[4];
    ASSERT_TRUE(std::regex_match(text, b, body)) << line;
    ++seen[{std::stoi(b[1]), std::stoi(b[2])}];
  }
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < kLines; ++i) EXPECT_EQ((seen[{c, i}]), 1) << "writer " << c << " line " << i;
  }
}

TEST_F(LogTest, WithoutAStateFolderNothingIsWrittenAndNothingFails) {
  ScopedEnv relative("XDG_STATE_HOME", "relative/state");
  ScopedEnv home("HOME", "");
  LogLine("goes nowhere");
  EXPECT_FALSE(fs::exists("relative"));
  EXPECT_TRUE(StateFolder().empty()) << "no folder is named for the program's other state either";
}

TEST_F(LogTest, TheStateFolderIsTheLogsFolder) {
  LogLine("here");
  EXPECT_EQ(StateFolder().Host(), log_.logFile().parent_path());
}

TEST(LoggedUrl, KeepsTheAddressAndDropsWhatMayBeSecret) {
  struct Case {
    std::string url, logged;
  } cases[] = {
      {"http://127.0.0.1:8123/packs/ditu3.zip", "http://127.0.0.1:8123/packs/ditu3.zip"},
      {"http://dl.example.com/get?vid=abc&sig=42", "http://dl.example.com/get?..."},
      {"https://user:pass@example.com/x#frag", "https://example.com/x?..."},
      {"http://example.com/a@b/c", "http://example.com/a@b/c"},
      {"example.com/page", "example.com/page"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoggedUrl(c.url), c.logged) << c.url;
}

}  // namespace
}  // namespace talvane
