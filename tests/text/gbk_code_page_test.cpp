// GBK as each system's converter has it: iconv's CP936 on Linux, code page 936 on Windows. The same
// test runs in both builds (TALVANE_GBK_SYSTEM says which one it is in), against one table of the
// sequences where the two differ and one hash of everything on which they agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "text/encoding.h"

namespace talvane {
namespace {

constexpr std::string_view kSystem = TALVANE_GBK_SYSTEM;  // "linux" or "windows"
const bool kCodePage = kSystem == "windows";

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    out += digits[static_cast<unsigned char>(c) >> 4];
    out += digits[static_cast<unsigned char>(c) & 0xF];
  }
  return out;
}

struct Differences {
  std::string agreedHash;
  std::map<std::string, std::pair<std::string, std::string>> entries;  // "D AAA1" → linux, windows
};

Differences ReadDifferences() {
  Differences table;
  std::ifstream in(TALVANE_GBK_DIFFERENCES);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind, sequence, linux, windows;
    fields >> kind >> sequence;
    if (kind == "agreed-hash") {
      table.agreedHash = sequence;
      continue;
    }
    fields >> linux >> windows;
    table.entries[kind + " " + sequence] = {linux, windows};
  }
  return table;
}

// Every conversion the table covers, in its order: each single byte and each byte pair GBK to
// UTF-8, then each code point of the 16-bit plane (but the surrogates) UTF-8 to GBK.
template <typename Visit>
void ForEachConversion(const Visit& visit) {
  char name[16];
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    std::snprintf(name, sizeof name, "D %02X", byte);
    visit(name, Hex(GbkToUtf8(std::string(1, static_cast<char>(byte)))));
  }
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFF; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      std::snprintf(name, sizeof name, "D %02X%02X", lead, trail);
      visit(name, Hex(GbkToUtf8(std::string_view(pair, 2))));
    }
  }
  for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string utf8;
    AppendUtf8(utf8, cp);
    std::snprintf(name, sizeof name, "E %04X", static_cast<unsigned>(cp));
    visit(name, Hex(Utf8ToGbk(utf8)));
  }
}

TEST(GbkCodePage, EachSystemKeepsItsOwnMappingOfTheUserDefinedAreas) {
  struct Case {
    std::string_view what;
    std::string in;
    bool fromGbk;
    std::string linux, windows;
  } cases[] = {
      {"the euro sign, alike on both", "\x80", true, "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"the first user-defined pair", "\xAA\xA1", true, "\xEF\xBF\xBD", "\xEE\x80\x80"},
      {"the last user-defined pair", "\xFE\xFE", true, "\xEF\xBF\xBD", "\xEE\x93\x85"},
      {"a user-defined pair below the symbols", "\xA1\x40", true, "\xEF\xBF\xBD", "\xEE\x93\x86"},
      {"U+E000 back to GBK", "\xEE\x80\x80", false, "?", "\xAA\xA1"},
      {"U+F8F5, the code page's byte 0xFF", "\xEF\xA3\xB5", false, "?", "\xFF"},
      {"a hanzi, alike on both", "\xD3\xA2", true, "\xE8\x8B\xB1", "\xE8\x8B\xB1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what));
    const std::string& expected = kCodePage ? c.windows : c.linux;
    EXPECT_EQ(Hex(c.fromGbk ? GbkToUtf8(c.in) : Utf8ToGbk(c.in)), Hex(expected));
  }
}

TEST(GbkCodePage, EveryListedDifferenceGoesThisSystemsWay) {
  const Differences table = ReadDifferences();
  ASSERT_FALSE(table.entries.empty()) << "cannot read " << TALVANE_GBK_DIFFERENCES;
  size_t seen = 0;
  ForEachConversion([&](const std::string& name, const std::string& got) {
    const auto found = table.entries.find(name);
    if (found == table.entries.end()) return;
    ++seen;
    EXPECT_EQ(got, kCodePage ? found->second.second : found->second.first) << name;
  });
  EXPECT_EQ(seen, table.entries.size()) << "the table names conversions that do not exist";
}

TEST(GbkCodePage, BothSystemsAgreeOnEverythingElse) {
  const Differences table = ReadDifferences();
  ASSERT_FALSE(table.agreedHash.empty()) << "cannot read " << TALVANE_GBK_DIFFERENCES;
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a over the lines "D 8140 E4B882\n"
  ForEachConversion([&](const std::string& name, const std::string& got) {
    if (table.entries.contains(name)) return;
    for (const char c : name + " " + got + "\n") hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  });
  char shown[17];
  std::snprintf(shown, sizeof shown, "%016llx", static_cast<unsigned long long>(hash));
  EXPECT_EQ(shown, table.agreedHash);
}

}  // namespace
}  // namespace talvane
