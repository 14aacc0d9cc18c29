/*
 * Helpers the commands share: strict decimal parsing, the list of kinds for usage messages, the
 * usage report with exit 2, GBK to UTF-8 conversion and indented JSON output.
 */
#include "cli/options.h"

#include <cstdio>

#include "remote/catalogue.h"
#include "text/encoding.h"

namespace talvane::cli {

using nlohmann::json;

std::optional<int> WholeNumber(std::string_view text) {
  // Nine digits at most keep the value below 1,000,000,000, within int, so the loop cannot
  // overflow: "80" gives 8, then 80.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) return {};
  int n = 0;
  for (const char c : text) n = n * 10 + (c - '0');
  return n;
}

std::string KindChoices() {
  std::string choices;
  for (size_t i = 0; i < kResourceKinds.size(); ++i) {
    const ResourceKind& kind = kResourceKinds[i];
    // With three kinds the result reads "a (x), b (y) or c (z)"; a single kind gets no separator.
    if (i > 0) choices += i + 1 == kResourceKinds.size() ? " or " : ", ";
    choices += std::string(kind.word) + " (" + std::string(kind.sectionTag) + ")";
  }
  return choices;
}

int UsageError(const char* command, const std::string& problem) {
  std::fprintf(stderr, "talvane-cli %s: %s (see talvane-cli --help)\n", command, problem.c_str());
  return 2;
}

std::string Utf8(std::string_view gbk) { return GbkToUtf8(gbk); }

void PrintJson(const json& object) {
  // Bytes that are not UTF-8 (a body GbkToUtf8 could not map) are replaced rather than refused.
  std::printf("%s\n", object.dump(2, ' ', false, json::error_handler_t::replace).c_str());
}

}  // namespace talvane::cli
