// Feeds the free heroes script reader a script. Input layout: the script text.
#include <string>

#include "fuzz/fuzz_input.h"
#include "heroes/weekly_free.h"
#include "text/marker_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvane;
  using fuzz::Check;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> keys = WeeklyFreeHeroKeys(script);

  // One key per entry but the last four, each in the order of its entry and without its quote.
  const std::vector<std::string> entries =
      SplitText(TextBetween(script, "LOLherojs.free={\"keys\":{", "},\"data\":"), ",");
  Check(keys.size() == (entries.size() > 4 ? entries.size() - 4 : 0));
  for (size_t i = 0; i < keys.size(); ++i) {
    Check(FindText(keys[i], "\"") == -1);
    Check(keys[i].size() <= entries[i].size());
    if (!keys[i].empty()) Check(FindText(entries[i], keys[i]) != -1);
  }
  return 0;
}
