#include "heroes/weekly_free.h"

#include "text/marker_text.h"
#include "text/plain_name.h"

namespace talvane {

std::vector<std::string> WeeklyFreeHeroKeys(std::string_view script) {
  const std::string keys = TextBetween(script, "LOLherojs.free={\"keys\":{", "},\"data\":");
  const std::vector<std::string> entries = SplitText(keys, ",");
  std::vector<std::string> shown;
  for (size_t i = 0; i + 4 < entries.size(); ++i) {
    std::string key = TextBetween(entries[i], ":\"", "\"");
    if (IsPlainName(key)) shown.push_back(std::move(key));
  }
  return shown;
}

}  // namespace talvane
