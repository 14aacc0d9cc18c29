#include "heroes/weekly_free.h"

#include "text/marker_text.h"

namespace talvane {

std::vector<std::string> WeeklyFreeHeroKeys(std::string_view script) {
  const std::string keys = TextBetween(script, "LOLherojs.free={\"keys\":{", "},\"data\":");
  const std::vector<std::string> entries = SplitText(keys, ",");
  std::vector<std::string> shown;
  for (size_t i = 0; i + 4 < entries.size(); ++i) shown.push_back(TextBetween(entries[i], ":\"", "\""));
  return shown;
}

}  // namespace talvane
