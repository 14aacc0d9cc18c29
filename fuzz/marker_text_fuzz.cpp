// Feeds every marker text function random texts and holds the fast searches to the
// character-by-character forms. Input layout: three NUL-separated texts (text, pattern,
// replacement) and, before them, one byte of start position and flags.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/text/marker_text_reference.h"
#include "text/encoding.h"
#include "text/marker_text.h"

namespace {

// The abort carries no message; the fuzzer reports the crash together with the input that caused
// it.
void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvane;
  if (size < 1) return 0;
  // The low six bits give 0..63, so start runs from -2 to 61 and negative starts are exercised as
  // well.
  const int start = static_cast<int>(data[0] & 0x3F) - 2;
  const bool ignoreCase = (data[0] & 0x40) != 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view parts[3];
  // Once rest is empty, the remaining parts stay empty, and anything after a third NUL byte is
  // dropped.
  for (auto& part : parts) {
    const size_t zero = rest.find('\0');
    part = rest.substr(0, zero);
    rest = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);
  }
  const auto [text, pattern, replacement] = parts;

  Check(FindText(text, pattern, start, ignoreCase) == reference::FindText(text, pattern, start, ignoreCase));
  Check(FindLastText(text, pattern, ignoreCase) == reference::FindLastText(text, pattern, ignoreCase));
  Check(ReplaceAll(text, pattern, replacement, ignoreCase) ==
        reference::ReplaceAll(text, pattern, replacement, ignoreCase));
  Check(SplitText(text, pattern) == reference::SplitText(text, pattern));

  // These functions have no reference forms, so only the shape of their results is checked:
  // lengths, and being a prefix or suffix of the text.
  const std::string between = TextBetween(text, pattern, replacement, start, ignoreCase);
  Check(between.size() <= text.size());
  const std::string left = TextLeftOf(text, pattern, start, ignoreCase);
  Check(text.substr(0, left.size()) == left);
  const std::string right = TextRightOf(text, pattern, ignoreCase);
  Check(right.size() <= text.size() && text.substr(text.size() - right.size()) == right);
  Check(JoinText(left, right).size() == left.size() + right.size());
  // SameText returns zero exactly when the two texts are byte-for-byte equal.
  Check((SameText(text, pattern) == 0) == (text == pattern));
  Check(SameTextIgnoringCase(text, text) && SameTextIgnoringCase(pattern, pattern));
  // Equality that ignores case must keep the length and hold in both directions.
  if (SameTextIgnoringCase(text, pattern)) Check(text.size() == pattern.size() && SameTextIgnoringCase(pattern, text));
  (void)GbkToUtf8(text);
  (void)Utf8ToGbk(text);
  return 0;
}
