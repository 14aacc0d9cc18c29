/*
 * Reads header lines, status lines, hosts and the TALVANE_HTTP_WAITS entries, escapes request
 * addresses, and words the failures a transport reports. BodyBounds alone keeps state: a running
 * count of the bytes handed on. Once a bound is passed it holds a refusal text, so Admits returns
 * false on that call and every later one.
 */
#include "platform/http/http_shared.h"

#include <cctype>
#include <cstdlib>

#include "platform/environment.h"

namespace talvane {
namespace {

std::chrono::milliseconds SecondsValue(std::string_view text, std::chrono::milliseconds otherwise) {
  const std::string copy(text);
  char* end = nullptr;
  const double seconds = std::strtod(copy.c_str(), &end);
  // Anything but a positive number of seconds up to a day keeps `otherwise`. "1.5" gives 1500 ms,
  // while "", "0", "2x" and "90000" do not. A NaN fails the `seconds > 0` test.
  if (copy.empty() || *end != '\0' || !(seconds > 0) || seconds > 86400.0) return otherwise;
  return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0));
}

}  // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(prefix[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

std::string RawHeaderValue(std::string_view raw, std::string_view name) {
  while (!raw.empty()) {
    const size_t end = raw.find("\r\n");
    const std::string_view line = raw.substr(0, end);
    raw = end == std::string_view::npos ? std::string_view() : raw.substr(end + 2);
    // The colon must come right after the name, so "Location" does not match a "Locations:" line.
    // The value keeps any blank that follows the colon.
    if (line.size() > name.size() && line[name.size()] == ':' && StartsWithNoCase(line, name)) {
      return std::string(line.substr(name.size() + 1));
    }
  }
  return {};
}

int StatusOfLine(std::string_view line) {
  const size_t space = line.find(' ');
  // The three characters after the first space must all be digits. "HTTP/1.1 302 Found" gives 302,
  // and "HTTP/1.1 30" gives 0 because it is shorter than space + 4.
  if (space == std::string_view::npos || line.size() < space + 4) return 0;
  int status = 0;
  for (const char c : line.substr(space + 1, 3)) {
    if (c < '0' || c > '9') return 0;
    status = status * 10 + (c - '0');
  }
  return status;
}

HttpWaits WaitsFromEnvironment() {
  HttpWaits waits;
  const std::string variable = EnvironmentValue("TALVANE_HTTP_WAITS");
  std::string_view rest = variable;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view entry = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const size_t eq = entry.find('=');
    // An entry without '=' is skipped, and an unknown name matches none of the tests below. When a
    // name repeats, its last valid value wins.
    if (eq == std::string_view::npos) continue;
    const std::string_view name = entry.substr(0, eq), value = entry.substr(eq + 1);
    if (name == "connect") waits.connect = SecondsValue(value, waits.connect);
    if (name == "stall") waits.stall = SecondsValue(value, waits.stall);
    if (name == "page") waits.page = SecondsValue(value, waits.page);
    if (name == "floor-wait") waits.floorWait = SecondsValue(value, waits.floorWait);
    if (name == "floor-rate") {
      const std::string copy(value);
      char* end = nullptr;
      const long long rate = std::strtoll(copy.c_str(), &end, 10);
      if (!copy.empty() && *end == '\0' && rate >= 0) waits.floorRate = rate;
    }
  }
  return waits;
}

std::string HeaderBoundRefusal() {
  return "the answer's headers pass the bound of " + std::to_string(kHeaderLimit) + " bytes";
}

// One holding a control character is no address. curl itself would cut it at a CR and follow what
// stands before it; nothing here relies on that.
std::string RedirectRefusal(std::string_view line) {
  constexpr std::string_view kName = "Location:";
  if (line.size() < kName.size() || !StartsWithNoCase(line, kName)) return {};
  std::string_view value = line.substr(kName.size());
  // A line ended by CR LF, by LF alone, or by neither gives the same value.
  if (value.ends_with("\r\n")) {
    value.remove_suffix(2);
  } else if (value.ends_with('\n')) {
    value.remove_suffix(1);
  }
  // The blanks around a header value are not part of it.
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return AddressRefusal("the answer's Location", value);
}

std::string HostOf(std::string_view url) {
  if (const size_t scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  const size_t end = url.find_first_of(":/?#");
  std::string host(url.substr(0, end));
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return host;
}

std::string EscapedUrl(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(url.size());
  for (const char ch : url) {
    const auto b = static_cast<unsigned char>(ch);
    // Printable ASCII other than the space stays as it is. A space becomes "%20", and a GBK byte
    // such as 0xB0 becomes "%B0".
    if (b > 0x20 && b < 0x7F) {
      escaped += ch;
    } else {
      escaped += '%';
      escaped += kHex[b >> 4];
      escaped += kHex[b & 0xF];
    }
  }
  return escaped;
}

bool BodyBounds::Admits(std::size_t size, std::int64_t used) {
  handed_ += static_cast<std::int64_t>(size);
  if (bodyLimit_ > 0 && handed_ > bodyLimit_) {
    refusal_ = "the body passes the bound of " + std::to_string(bodyLimit_) + " bytes";
  } else if (handed_ > kDecodedAllowance + kMostExpansion * used) {
    refusal_ = "the body decodes to over " + std::to_string(kMostExpansion) + " times the " + std::to_string(used) +
               " bytes sent";
  }
  return refusal_.empty();
}

std::string StallError(const HttpWaits& waits) { return "no data for " + std::to_string(waits.stall.count()) + " ms"; }

std::string TimeoutError(const HttpWaits& waits, HttpPace pace) {
  if (pace == HttpPace::Page) return "the page took longer than " + std::to_string(waits.page.count()) + " ms";
  return "fewer than " + std::to_string(waits.floorRate) + " bytes a second for " +
         std::to_string(waits.floorWait.count()) + " ms";
}

std::string IncompleteReason(const HttpOutcome& outcome, std::int64_t received) {
  // An unsent exchange's error is already a complete refusal text, so it is returned with no byte
  // count.
  if (outcome.unsent) return outcome.error;
  const std::string detail = outcome.error.empty() ? std::string() : ": " + outcome.error;
  if (!outcome.answered) return "no answer" + detail;
  const std::string after = " after " + std::to_string(received) + " bytes";
  // stalled is tested before timedOut and refused, so an outcome with several of these flags is
  // named by the first one set.
  const char* how = outcome.stalled    ? "stalled"
                    : outcome.timedOut ? "timed out"
                    : outcome.refused  ? "refused"
                                       : "broken off";
  return how + after + detail;
}

}  // namespace talvane
