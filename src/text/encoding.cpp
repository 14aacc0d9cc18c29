#include "text/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace talvane {
namespace {

// iconv descriptors hold conversion state, so each call opens its own; opening is cheap next to the
// page-sized texts that are converted.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert this pair");
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Converts what it can; at input it cannot convert it stops and returns false, leaving `in`
  // and `inLeft` at the offending bytes.
  bool Convert(char*& in, size_t& inLeft, std::string& out) {
    char buffer[4096];
    while (inLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      const size_t r = iconv(cd_, &in, &inLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (r != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      return false;
    }
    return true;
  }

 private:
  iconv_t cd_;
};

// ASCII reads the same in GBK and in UTF-8: paths, numbers and keys need no conversion at all.
bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::vector<char32_t> Utf8CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t need;
    char32_t cp;
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 1;
      cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2;
      cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 3;
      cp = b0 & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = i + need < s.size();
    for (size_t k = 1; ok && k <= need; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (b & 0x3F);
    }
    const char32_t minimum = need == 1 ? 0x80 : need == 2 ? 0x800 : 0x10000;
    if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += need + 1;
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::vector<char32_t> points = Utf8CodePoints(utf8);
  std::string out;
  out.reserve(utf8.size());
  Iconv cv("CP936", "UTF-32LE");
  char* in = reinterpret_cast<char*>(points.data());
  size_t left = points.size() * sizeof(char32_t);
  while (!cv.Convert(in, left, out)) {
    // A character GBK lacks: code page 936's default character stands in for it.
    out.push_back('?');
    in += sizeof(char32_t);
    left -= sizeof(char32_t);
  }
  return out;
}

std::string GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  Iconv cv("UTF-8", "CP936");
  std::string copy(gbk);
  char* in = copy.data();
  size_t left = copy.size();
  while (!cv.Convert(in, left, out)) {
    out.append("\xEF\xBF\xBD");
    // Skip the whole pair when the bad byte begins a two-byte character, else the one byte.
    const size_t skip = static_cast<unsigned char>(in[0]) >= 0x81 && static_cast<unsigned char>(in[0]) <= 0xFE &&
                                left >= 2 && static_cast<unsigned char>(in[1]) >= 0x40
                            ? 2
                            : 1;
    in += skip;
    left -= skip;
  }
  return out;
}

}  // namespace talvane
