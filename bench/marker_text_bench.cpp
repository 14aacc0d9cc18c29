// The marker text searches over large pages, beside std::string_view::find over the same bytes.
// Every search here looks for a marker that is absent, so each one reads the whole 8 MiB.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/marker_pages.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace {

using talvane::bench::ChineseText;
using talvane::bench::HtmlPage;
using talvane::bench::kAbsentClosing;
using talvane::bench::kFrequentFirst;
using talvane::bench::kRareFirst;
// Report counts this many bytes for each iteration, even for scans that start a few bytes in.
constexpr size_t kSize = talvane::bench::kPageSize;

// glibc's memmem over the same bytes: the anchor of every scan here.
size_t Memmem(std::string_view text, std::string_view pattern, size_t from = 0) {
  // Searches from `from` to the end, so `from` must not exceed text.size(). A hit is turned back
  // into an offset in the whole text, so results compare directly with std::string_view::find's,
  // and npos on a miss.
  const void* hit = memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size());
  return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
}

// The texts are made before the first measure, so that no measure pays for them.
const bool kTextsMade = !HtmlPage().empty() && !ChineseText().empty();

// Makes the library print throughput: 8 << 20 = 8,388,608 bytes per iteration.
void Report(benchmark::State& state) { state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize); }

// kRareFirst's first byte seldom occurs on the page, so few positions get past the first-byte
// check.
void Html_FindText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(talvane::FindText(HtmlPage(), kRareFirst));
  Report(state);
}
void Html_StdFind(benchmark::State& state) {
  const std::string_view page = HtmlPage();
  for (auto _ : state) benchmark::DoNotOptimize(page.find(kRareFirst));
  Report(state);
}
void Html_Memmem(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Memmem(HtmlPage(), kRareFirst));
  Report(state);
}
void Html_FindTextNoCase(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(talvane::FindText(HtmlPage(), kRareFirst, 1, true));
  Report(state);
}
// kFrequentFirst starts with '<', which each HTML row holds many times, so candidates come often.
void Html_FindFrequent(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(talvane::FindText(HtmlPage(), kFrequentFirst));
  Report(state);
}
void Html_FindFrequentNoCase(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(talvane::FindText(HtmlPage(), kFrequentFirst, 1, true));
  Report(state);
}
void Html_MemmemFrequent(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Memmem(HtmlPage(), kFrequentFirst));
  Report(state);
}
void Html_MemmemClosing(benchmark::State& state) {
  const std::string_view page = HtmlPage();
  // The page's first row opens with "<div", so find returns 0 and the search starts at 4, just
  // past its four bytes.
  for (auto _ : state) benchmark::DoNotOptimize(Memmem(page, kAbsentClosing, page.find("<div") + 4));
  Report(state);
}
// TextBetween ignores case by default; the closing marker never comes.
void Html_TextBetween(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(talvane::TextBetween(HtmlPage(), "<div", kAbsentClosing));
  Report(state);
}
void Html_StdFindClosing(benchmark::State& state) {
  const std::string_view page = HtmlPage();
  for (auto _ : state) benchmark::DoNotOptimize(page.find(kAbsentClosing, page.find("<div") + 4));
  Report(state);
}
void Html_TextBetweenLetters(benchmark::State& state) {
  // "txtcont" appears nowhere in the HTML row, so this closing marker is absent and made only of
  // letters.
  for (auto _ : state) benchmark::DoNotOptimize(talvane::TextBetween(HtmlPage(), "<div", "txtcont"));
  Report(state);
}
void Html_StdFindLetters(benchmark::State& state) {
  const std::string_view page = HtmlPage();
  for (auto _ : state) benchmark::DoNotOptimize(page.find("txtcont", page.find("<div") + 4));
  Report(state);
}

void Chinese_FindText(benchmark::State& state) {
  // GBK returns a reference that is bound once here, outside the timed loop.
  const std::string& marker = GBK("电信高速下载地址");
  for (auto _ : state) benchmark::DoNotOptimize(talvane::FindText(ChineseText(), marker));
  Report(state);
}
void Chinese_StdFind(benchmark::State& state) {
  const std::string_view text = ChineseText();
  const std::string& marker = GBK("电信高速下载地址");
  for (auto _ : state) benchmark::DoNotOptimize(text.find(marker));
  Report(state);
}
void Chinese_TextBetween(benchmark::State& state) {
  // The first two GBK characters (4 bytes) of the text, so the opening is found at its start.
  const std::string opening = ChineseText().substr(0, 4);
  const std::string& closing = GBK("电信下载地址一");
  for (auto _ : state) benchmark::DoNotOptimize(talvane::TextBetween(ChineseText(), opening, closing));
  Report(state);
}
void Chinese_StdFindClosing(benchmark::State& state) {
  const std::string_view text = ChineseText();
  const std::string& closing = GBK("电信下载地址一");
  // Starts at 4, just past the 4-byte opening that Chinese_TextBetween uses.
  for (auto _ : state) benchmark::DoNotOptimize(text.find(closing, 4));
  Report(state);
}

// Every measure reports in milliseconds.
BENCHMARK(Html_FindText)->Unit(benchmark::kMillisecond);
BENCHMARK(Html_StdFind)->Unit(benchmark::kMillisecond);
BENCHMARK(Html_Memmem)->Unit(benchmark::kMillisecond);
BENCHMARK(Html_FindTextNoCase)->Unit(benchmark::kMillisecond);
BENCHMARK(Html_FindFrequent)->Unit(benchmark::kMillisecond);
BENCHMARK(Html_FindFrequentNoCase)->Unit(benchmark::kMillisecond);
BENCHMARK(Html_MemmemFrequent)->Unit(benchmark::kMillisecond);
BENCHMARK(Html_MemmemClosing)->Unit(benchmark::kMillisecond);
BENCHMARK(Html_TextBetween)->Unit(benchmark::kMillisecond);
BENCHMARK(Html_StdFindClosing)->Unit(benchmark::kMillisecond);
BENCHMARK(Html_TextBetweenLetters)->Unit(benchmark::kMillisecond);
BENCHMARK(Html_StdFindLetters)->Unit(benchmark::kMillisecond);
BENCHMARK(Chinese_FindText)->Unit(benchmark::kMillisecond);
BENCHMARK(Chinese_StdFind)->Unit(benchmark::kMillisecond);
BENCHMARK(Chinese_TextBetween)->Unit(benchmark::kMillisecond);
BENCHMARK(Chinese_StdFindClosing)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which parses the library's flags such as --benchmark_filter and runs the
// registered measures.
BENCHMARK_MAIN();
