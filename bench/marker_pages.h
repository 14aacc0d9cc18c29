#pragma once
// The pages the marker scans are measured on, made once and shared by the Google Benchmark
// measures (marker_text_bench.cpp) and the timing of both systems' builds (marker_scan_times.cpp).

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

#include "text/encoding.h"

namespace talvane::bench {

constexpr size_t kPageSize = 8 << 20;

// A mostly-ASCII HTML page of the kind the publisher's blog serves, with some Chinese in it.
inline const std::string& HtmlPage() {
  static const std::string page = [] {
    const std::string row = Utf8ToGbk(
        "<div class=\"post\"><p style=\"margin:0\">&lt;p&gt;[aaaa]&lt;/p&gt;<br />"
        "<a href=\"http://example.invalid/html/yxpic/Ahri_3.jpg\">九尾妖狐</a>&nbsp;"
        "<span>update 2026-12-15 comments (3)</span></p></div>\r\n");
    std::string s;
    while (s.size() < kPageSize) s += row;
    return s;
  }();
  return page;
}

// Pure GBK Chinese text: random common characters (none of them 电, so no marker searched for in
// it is present).
inline const std::string& ChineseText() {
  static const std::string text = [] {
    std::mt19937 rng(7);
    std::string s;
    s.reserve(kPageSize);
    while (s.size() < kPageSize) {
      const auto lead = static_cast<char>(0xB0 + rng() % 0x48), trail = static_cast<char>(0xA1 + rng() % 0x5E);
      if (static_cast<unsigned char>(lead) == 0xB5 && static_cast<unsigned char>(trail) == 0xE7) continue;
      s += lead;
      s += trail;
    }
    return s;
  }();
  return text;
}

// An absent marker whose first byte is frequent on the page.
constexpr std::string_view kFrequentFirst = "<br /><br /></x>";
// An absent marker whose first byte is rare on the page.
constexpr std::string_view kRareFirst = "[/nnnn]";
// The closing marker of the TextBetween measures, which never comes.
constexpr std::string_view kAbsentClosing = "<br /><br /></p>";

}  // namespace talvane::bench
