// Feeds the free heroes script reader a script. Input layout: the script text.
#include <string>

#include "fuzz/fuzz_input.h"
#include "heroes/weekly_free.h"
#include "text/marker_text.h"
#include "text/plain_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvane;
  using fuzz::Check;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> keys = WeeklyFreeHeroKeys(script);

  // At most one key per entry but the last four, each a plain name without its quote, in the order
  // of the entries they come from.
  const std::vector<std::string> entries =
      SplitText(TextBetween(script, "LOLherojs.free={\"keys\":{", "},\"data\":"), ",");
  const size_t shown = entries.size() > 4 ? entries.size() - 4 : 0;
  Check(keys.size() <= shown);
  size_t entry = 0;
  for (const std::string& key : keys) {
    Check(IsPlainName(key) && FindText(key, "\"") == -1);
    while (entry < shown && FindText(entries[entry], key) == -1) ++entry;
    Check(entry < shown);
    ++entry;
  }
  return 0;
}
