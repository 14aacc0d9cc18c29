// GBK through iconv's CP936 (Linux).
#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "text/encoding.h"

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

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAsciiText(utf8)) return std::string(utf8);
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
  if (IsAsciiText(gbk)) return std::string(gbk);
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
