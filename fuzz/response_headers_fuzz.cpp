// Feeds the raw-header scan a response's header text and folds the cookies it finds into a
// request's cookie text with MergeCookies. Input layout: the cookie text and the raw headers,
// separated by a NUL byte.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "net/cookie_merge.h"
#include "net/http_request.h"
#include "net/url.h"
#include "text/marker_text.h"

namespace {

using talvane::fuzz::Check;

std::string NameOf(std::string_view item) {
  if (talvane::FindText(item, "=") == -1) return talvane::TrimSpaces(item);
  return talvane::TrimSpaces(talvane::TextLeftOf(item, "="));
}

bool IsDeleted(std::string_view item) { return item.size() >= 8 && item.ends_with("=deleted"); }

bool Contains(const std::vector<std::string>& items, std::string_view item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvane;
  const auto parts = fuzz::NulSeparated(data, size, 2);
  const std::string_view oldCookies = parts[0], rawHeaders = parts[1];

  // The location is the last "Location:" line's, and stays as it came without one; each Set-Cookie
  // line gives one pair, and a pair never holds the ';' that ends it.
  const std::string untouched = "untouched";
  std::string location = untouched, received;
  ScanResponseHeaders(rawHeaders, location, received);
  int setCookieLines = 0;
  bool locationLine = false;
  for (const std::string& line : SplitText(rawHeaders, "\r\n")) {
    if (FindText(line, "Set-Cookie") != -1) ++setCookieLines;
    if (FindText(line, "Location:") != -1) locationLine = true;
  }
  if (!locationLine) Check(location == untouched);
  if (setCookieLines == 0) Check(received.empty());
  // (A ';' that is the second byte of a two-byte character separates nothing, as everywhere.)
  int separators = 0;
  for (int at = FindText(received, ";"); at != -1; at = FindText(received, ";", at + 1)) ++separators;
  if (setCookieLines > 0) Check(separators == setCookieLines - 1);

  // The merge: no blank left, every item once, no deleted one; every received item is in, and every
  // old one whose name was not received, or the first old one of its name.
  std::string cookieText(oldCookies), receivedText(received);
  const std::string merged = MergeCookies(cookieText, receivedText);
  Check(merged == cookieText);
  Check(RemoveSpaces(receivedText) == receivedText);
  const std::vector<std::string> items = SplitText(merged, "; ");
  for (size_t i = 0; i < items.size(); ++i) {
    Check(RemoveSpaces(items[i]) == items[i]);
    Check(!IsDeleted(items[i]));
    Check(std::find(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.end(), items[i]) == items.end());
  }
  const std::vector<std::string> receivedItems = SplitText(receivedText, ";");
  for (const std::string& item : receivedItems) {
    if (!item.empty() && !IsDeleted(item)) Check(Contains(items, item));
  }
  std::vector<std::string> names;
  for (const std::string& item : receivedItems) names.push_back(NameOf(item));
  for (const std::string& old : SplitText(RemoveSpaces(oldCookies), ";")) {
    const std::string name = NameOf(old);
    const bool known =
        std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name) == 0; });
    names.push_back(name);
    if (known || old.empty() || IsDeleted(old)) continue;
    Check(Contains(items, old));
  }
  return 0;
}
