/*
 * Merges the cookies a response set into a request's cookie text. Received items come first and
 * old ones of names not received follow them. Items valued "deleted" and repeated items are then
 * dropped, and the list is rejoined with "; ".
 */
#include "net/cookie_merge.h"

#include <algorithm>
#include <vector>

#include "net/url.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

// An item without '=' is all name, so "a" and "a=1" share the name a.
std::string CookieName(std::string_view item) {
  if (FindText(item, "=") == -1) return TrimSpaces(item);
  return TrimSpaces(TextLeftOf(item, "="));
}

}  // namespace

std::string MergeCookies(std::string& cookieText, std::string& receivedCookies) {
  cookieText = RemoveSpaces(cookieText);
  receivedCookies = RemoveSpaces(receivedCookies);

  std::vector<std::string> merged = SplitText(receivedCookies, ";");
  for (const std::string& old : SplitText(cookieText, ";")) {
    const std::string name = CookieName(old);
    const bool taken = std::any_of(merged.begin(), merged.end(),
                                   [&](const std::string& item) { return SameText(CookieName(item), name) == 0; });
    if (!taken) merged.push_back(old);
  }

  std::string joined;
  for (const std::string& item : merged) {
    // Drops every item valued "deleted", old ones too; a received one has already kept its old
    // namesake out above.
    if (item.size() >= 8 && item.ends_with("=deleted")) continue;
    joined += item;
    joined += "; ";
  }
  if (joined.size() >= 2) joined.resize(joined.size() - 2);

  std::vector<std::string> unique;
  // Spaces were removed above, so splitting on "; " gives back whole items; of identical items,
  // the first stays.
  for (std::string& item : SplitText(joined, "; ")) {
    if (std::find(unique.begin(), unique.end(), item) == unique.end()) unique.push_back(std::move(item));
  }
  std::string result;
  for (size_t i = 0; i < unique.size(); ++i) {
    if (i > 0) result += "; ";
    result += unique[i];
  }
  cookieText = result;
  return cookieText;
}

}  // namespace talvane
