// GBK through the system's code page 936 (Windows).
//
// Decoding goes through one table of every byte sequence, made once from MultiByteToWideChar: so a
// sequence the code page refuses is told apart from one it maps, character by character, and
// becomes U+FFFD on the same rule as on Linux.
#include <windows.h>

#include <array>
#include <mutex>
#include <vector>

#include "text/encoding.h"

namespace talvane {
namespace {

constexpr UINT kGbkCodePage = 936;
constexpr char16_t kUnmapped = 0xFFFF;  // no character of the code page is U+FFFF

struct DecodeTable {
  std::array<char16_t, 256> single{};  // 0x80..0xFF; kUnmapped where refused
  std::vector<char16_t> pairs;         // lead 0x81..0xFE × trail 0x40..0xFF
  static size_t At(unsigned lead, unsigned trail) { return (lead - 0x81) * 0xC0 + (trail - 0x40); }
};

char16_t DecodeOne(const char* bytes, int length) {
  wchar_t wide[2] = {};
  const int n = MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, bytes, length, wide, 2);
  return n == 1 ? static_cast<char16_t>(wide[0]) : kUnmapped;
}

const DecodeTable& Table() {
  static DecodeTable table;
  static std::once_flag made;
  std::call_once(made, [] {
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
      const char one = static_cast<char>(byte);
      table.single[byte] = DecodeOne(&one, 1);
    }
    table.pairs.assign(0x7E * 0xC0, kUnmapped);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFF; ++trail) {
        const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        table.pairs[DecodeTable::At(lead, trail)] = DecodeOne(two, 2);
      }
    }
  });
  return table;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAsciiText(utf8)) return std::string(utf8);
  // Code points the code page lacks, those beyond the 16-bit plane and malformed UTF-8 (U+FFFD)
  // included, become the code page's default character '?', one for each.
  std::wstring wide;
  wide.reserve(utf8.size());
  for (const char32_t cp : Utf8CodePoints(utf8)) wide.push_back(cp > 0xFFFF ? L'\xFFFD' : static_cast<wchar_t>(cp));
  std::string out;
  if (wide.empty()) return out;
  const int size = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string(wide.size(), '?');
  out.resize(static_cast<size_t>(size));
  WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::string GbkToUtf8(std::string_view gbk) {
  if (IsAsciiText(gbk)) return std::string(gbk);
  const DecodeTable& table = Table();
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  for (size_t i = 0; i < gbk.size();) {
    const auto lead = static_cast<unsigned char>(gbk[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const bool pair =
        lead >= 0x81 && lead <= 0xFE && i + 1 < gbk.size() && static_cast<unsigned char>(gbk[i + 1]) >= 0x40;
    const char16_t unit =
        pair ? table.pairs[DecodeTable::At(lead, static_cast<unsigned char>(gbk[i + 1]))] : table.single[lead];
    AppendUtf8(out, unit == kUnmapped ? char32_t{0xFFFD} : char32_t{unit});
    i += pair ? 2 : 1;
  }
  return out;
}

}  // namespace talvane
