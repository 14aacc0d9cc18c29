#include "net/url.h"

#include <cctype>
#include <vector>

#include "text/marker_text.h"

namespace talvane {
namespace {

constexpr std::string_view kFullWidthSpace = "\xA1\xA1";

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (size_t i = 0; i < lower.size(); ++i) {
    const auto c = static_cast<unsigned char>(lower[i]);
    if (c >= 0x80) {
      ++i;  // both bytes of a two-byte character stay as they are
    } else if (c >= 'A' && c <= 'Z') {
      lower[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The leading decimal integer of a text, 0 when it begins with none.
int LeadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > 0x7FFFFFFF) break;
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

std::string UrlHost(std::string_view url, bool domainOnly, bool keepPort) {
  std::string text = LowerAscii(url);
  if (text.empty() || text.back() != '/') text += '/';
  std::string_view scheme = "https://";
  if (!StartsWith(text, scheme)) {
    scheme = "http://";
    if (FindText(text, scheme) == -1) text.insert(0, scheme);
  }
  std::string host = TextBetween(text, scheme, "/");
  if (domainOnly) {
    const std::vector<std::string> labels = SplitText(host, ".");
    if (labels.size() >= 2) host = JoinText(labels[labels.size() - 2], ".", labels.back());
  }
  if (!keepPort && FindText(host, ":") != -1) host = TextLeftOf(host, ":");
  return host;
}

int UrlPort(std::string_view url) {
  const std::string host = UrlHost(url, false, true);
  const int colon = FindLastText(host, ":");
  if (colon == -1) return StartsWith(LowerAscii(url), "https") ? 443 : 80;
  return LeadingInteger(std::string_view(host).substr(static_cast<size_t>(colon)));
}

std::string UrlPath(std::string_view url) {
  const int at = FindText(url, UrlHost(url), 1, true);
  const int slash = FindText(url, "/", at);
  if (slash == -1) return "/";
  return std::string(url.substr(static_cast<size_t>(slash - 1)));
}

std::string HeaderValue(std::string_view line) {
  const int colon = FindText(line, ":");
  if (colon == -1) return {};
  return TrimSpaces(line.substr(static_cast<size_t>(colon)));
}

std::string TrimSpaces(std::string_view text) {
  // Walk whole characters, so that the second byte of a two-byte character is never taken for
  // the start of a full-width space.
  size_t first = text.size(), end = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t width = static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size() ? 2 : 1;
    const std::string_view ch = text.substr(i, width);
    if (ch != " " && ch != kFullWidthSpace) {
      if (first == text.size()) first = i;
      end = i + width;
    }
    i += width;
  }
  if (first == text.size()) return {};
  return std::string(text.substr(first, end - first));
}

std::string RemoveSpaces(std::string_view text) { return ReplaceAll(ReplaceAll(text, " ", ""), kFullWidthSpace, ""); }

namespace {

// A dotted IPv4 address: four decimal parts of 0 to 255, none with a leading zero.
bool IsIpv4Address(std::string_view text) {
  int parts = 0;
  size_t i = 0;
  while (parts < 4) {
    const size_t start = i;
    unsigned value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3)
      value = value * 10 + unsigned(text[i++] - '0');
    const size_t digits = i - start;
    if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return false;
    ++parts;
    if (parts == 4) break;
    if (i >= text.size() || text[i] != '.') return false;
    ++i;
  }
  return i == text.size();
}

// An IPv6 address: eight groups of one to four hexadecimal digits, a "::" standing for one or more
// zero groups at most once, and an IPv4 address in place of the last two groups.
bool IsIpv6Address(std::string_view text) {
  if (text.empty()) return false;
  int groups = 0;
  bool gap = false;
  size_t i = 0;
  if (text.starts_with("::")) {
    gap = true;
    i = 2;
    if (i == text.size()) return true;
  } else if (text[0] == ':') {
    return false;
  }
  while (i < text.size()) {
    const size_t start = i;
    while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])) != 0 && i - start < 5) ++i;
    if (i < text.size() && text[i] == '.') {
      if (!IsIpv4Address(text.substr(start))) return false;
      groups += 2;
      break;
    }
    if (i == start || i - start > 4) return false;
    ++groups;
    if (i == text.size()) break;
    if (text[i] != ':') return false;
    ++i;
    if (i < text.size() && text[i] == ':') {
      if (gap) return false;
      gap = true;
      ++i;
      if (i == text.size()) break;
    } else if (i == text.size()) {
      return false;
    }
  }
  return gap ? groups < 8 : groups == 8;
}

}  // namespace

bool IsIpAddress(std::string_view host) { return IsIpv4Address(host) || IsIpv6Address(host); }

}  // namespace talvane
