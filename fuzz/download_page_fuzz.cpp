// Feeds the download-page resolver's cuts a file host's page, and stores the cookie values it finds
// in the process's real cookie store, as ResolveDownloadLink does. Input layout: the page text (up
// to a zero byte, where a fetched page's text ends).
#include <string>

#include "fuzz/fuzz_input.h"
#include "net/cookie_jar.h"
#include "net/download_page.h"
#include "net/url.h"
#include "text/marker_text.h"

namespace {

using talvane::fuzz::Check;

constexpr std::string_view kPageUrl = "http://pan.example.com/file/4711";

// A value the store takes as it is: printable ASCII without the attribute separator.
bool PlainCookieValue(std::string_view value) {
  for (const char c : value) {
    if (c <= ' ' || c > '~' || c == ';') return false;
  }
  return true;
}

// A cookie the page's script sets arrives in the store for the page's address with its value; one
// it does not set is not there.
void CheckStored(std::string_view name, std::string_view value) {
  const bool domainStored = talvane::StoreCookie(kPageUrl, name, value, talvane::NowDateTime() + 1);
  const std::string prefix = talvane::JoinText(name, "=");
  int found = 0;
  for (const std::string& pair : talvane::CookiesForUrl(kPageUrl)) {
    if (!pair.starts_with(prefix)) continue;
    ++found;
    if (PlainCookieValue(value)) Check(pair.substr(prefix.size()) == value);
  }
  if (value.empty()) Check(found == 0);
  if (!value.empty() && PlainCookieValue(value)) Check(domainStored && found > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvane;
  std::string_view page(reinterpret_cast<const char*>(data), size);
  page = page.substr(0, page.find('\0'));

  const DownloadPageCut cut = CutDownloadPage(page);
  // The link is "http://" and what stood before the next '"', without a blank.
  Check(cut.link.starts_with("http://"));
  Check(FindText(std::string_view(cut.link).substr(7), "\"") == -1);
  Check(RemoveSpaces(cut.link) == cut.link);
  // A value ends at the first end of its setCookie call.
  for (const std::string* value : {&cut.vid, &cut.vid1}) Check(FindText(*value, "\", 1*60*60*1000") == -1);
  Check(CutDownloadPage(page).link == cut.link);

  CheckStored("vid", cut.vid);
  CheckStored("vid1", cut.vid1);
  return 0;
}
