/*
 * Checks the HTTP date parser and the cookie store. The tests cover taking Set-Cookie values from
 * answers, choosing the cookies a URL gets, removing cookies on expiry or zero age, and setting a
 * cookie from a value with attributes. Each case pairs an input with the exact result expected.
 */
#include "platform/http/cookie_store.h"

#include <gtest/gtest.h>

#include <ctime>

namespace talvane {
namespace {

// The three classic forms of one instant give the same seconds, and single-digit fields are
// accepted. Text that is not a date, a date without a time, hour 25, day 32 and empty text give no
// value.
TEST(HttpDate, ReadsTheFormsServersWrite) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"Sun Nov  6 08:49:37 1994", 784111777},
      {"Fri, 2-Jan-2026 8:5:9 GMT", 1767341109},
      {"Fri, 1-Jan-1999 1:1:1 GMT", 915152461},
      {"Thu, 29 Feb 2024 23:59:59 GMT", 1709251199},
      {"Wed, 6-May-2026 7:8:9 GMT", 1778051289},
      {"tomorrow", std::nullopt},
      {"Sun, 06 Nov 1994", std::nullopt},
      {"Sun, 06 Nov 1994 25:00:00 GMT", std::nullopt},
      {"Sun, 32 Nov 1994 08:49:37 GMT", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHttpDate(c.text), c.seconds) << c.text;
}

// With no Domain, host=1 goes only to dl.example.com under the default path /files, and
// /filesystem does not count as under it. Wide is sent across example.com but not to
// badexample.com. Secure cookies go only over https, and one set from plain HTTP is never kept. A
// foreign Domain and an empty name are refused. The header lists cookies in the order they were
// taken.
TEST(CookieStore, SendsEachCookieOnlyWhereItBelongs) {
  CookieStore store;
  store.TakeFromAnswer("http://dl.example.com/files/a.zip", "host=1");
  store.TakeFromAnswer("http://dl.example.com/files/a.zip", "wide=2; Domain=.example.com; Path=/");
  store.TakeFromAnswer("https://dl.example.com/", "safe=3; Secure; path=/");
  store.TakeFromAnswer("http://dl.example.com/", "plain=4; Secure");  // a secure cookie from plain HTTP
  store.TakeFromAnswer("http://dl.example.com/", "stranger=5; Domain=other.com");
  store.TakeFromAnswer("http://dl.example.com/", "=6");
  struct Case {
    std::string url, header;
  } cases[] = {
      {"http://dl.example.com/files/b.zip?x=1", "host=1; wide=2"},
      {"http://dl.example.com/filesystem", "wide=2"},
      {"http://dl.example.com/", "wide=2"},
      {"https://dl.example.com/files/", "host=1; wide=2; safe=3"},
      {"http://www.example.com/files/a.zip", "wide=2"},
      {"http://example.com/", "wide=2"},
      {"http://badexample.com/", ""},
      {"http://other.com/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(store.HeaderFor(c.url), c.header) << c.url;
}

// A new answer for the same name and path replaces the old cookie. An expiry in the past or
// Max-Age=0 removes it, leaving only kept=2, whose expiry lies in the future.
TEST(CookieStore, AnExpiryInThePastOrNoAgeRemovesTheCookie) {
  CookieStore store;
  store.TakeFromAnswer("http://a.test/", "gone=1; path=/");
  store.TakeFromAnswer("http://a.test/", "aged=1; path=/");
  store.TakeFromAnswer("http://a.test/", "kept=1; path=/; Max-Age=3600");
  store.TakeFromAnswer("http://a.test/", "gone=x; path=/; expires=Fri, 1-Jan-1999 1:1:1 GMT");
  store.TakeFromAnswer("http://a.test/", "aged=x; path=/; Max-Age=0");
  store.TakeFromAnswer("http://a.test/", "kept=2; path=/; Max-Age=3600");
  EXPECT_EQ(store.HeaderFor("http://a.test/"), "kept=2");
  ASSERT_EQ(store.Cookies().size(), 1u);
  EXPECT_GT(store.Cookies()[0].expires, std::time(nullptr));
}

// The data is the value followed by attributes. A Domain is stored without its dot and marks the
// cookie for subdomains. An unreadable expiry, a newline, an empty name or a bare "." domain makes
// Set refuse and store nothing.
TEST(CookieStore, SetTakesAValueWithItsAttributes) {
  struct Case {
    std::string url, name, data;
    bool taken;
    std::string domain;
    bool forSubdomains;
    std::string path;
  } cases[] = {
      {"http://pan.example.com", "vid", "abc; path=/", true, "pan.example.com", false, "/"},
      {"http://pan.example.com", "vid", "abc; path=/; domain=.example.com", true, "example.com", true, "/"},
      {"http://pan.example.com", "vid", "abc; expires=someday", false, "", false, ""},
      {"http://pan.example.com", "vid", "a\nb", false, "", false, ""},
      {"http://pan.example.com", "", "abc", false, "", false, ""},
      {"http://pan.example.com", "vid", "abc; domain=.", false, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    CookieStore store;
    EXPECT_EQ(store.Set(c.url, c.name, c.data), c.taken);
    const std::vector<JarCookie> cookies = store.Cookies();
    ASSERT_EQ(cookies.size(), c.taken ? 1u : 0u);
    if (!c.taken) continue;
    EXPECT_EQ(cookies[0].domain, c.domain);
    EXPECT_EQ(cookies[0].forSubdomains, c.forSubdomains);
    EXPECT_EQ(cookies[0].path, c.path);
    EXPECT_EQ(cookies[0].value, "abc");
  }
  CookieStore store;
  ASSERT_TRUE(store.Set("http://a.test", "n", "1; path=/"));
  ASSERT_TRUE(store.Set("http://a.test", "n", "2; path=/; expires=Fri, 1-Jan-1999 1:1:1 GMT"));
  EXPECT_TRUE(store.Cookies().empty()) << "an expiry in the past removes the cookie of that name";
}

}  // namespace
}  // namespace talvane
