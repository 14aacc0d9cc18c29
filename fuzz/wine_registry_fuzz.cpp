// Feeds the Wine registry file reader a system.reg text and a key and value name to look up.
// Input layout: the key path, the value name and the file's text, separated by NUL bytes.
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/registry.h"

namespace {

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string SwapCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 32);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvane;
  using fuzz::Check;
  const auto parts = fuzz::NulSeparated(data, size, 3);
  const std::string_view key = parts[0], valueName = parts[1], text = parts[2];

  // Whatever escapes a UTF-8 file holds, the value comes out as well-formed UTF-8.
  const std::string value = RegistryFileValue(text, key, valueName);
  if (fuzz::IsUtf8(text)) Check(fuzz::IsUtf8(value));
  // Key names match without ASCII letter case.
  if (IsAscii(key) && IsAscii(valueName)) Check(RegistryFileValue(text, SwapCase(key), SwapCase(valueName)) == value);
  return 0;
}
