// The marker scans of marker_text_bench.cpp, timed by a harness of our own so that the same
// program builds for both systems (Google Benchmark's library exists for Linux only here):
// bench/marker_windows.sh runs the Linux build and the Windows build under Wine in turn.
//
//   marker_scan_times [SECONDS]     the least time spent on each scan (default 0.3)
//
// Prints one line per scan: its name and the median of its batches' milliseconds per scan.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/marker_pages.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace {

using Clock = std::chrono::steady_clock;
using talvane::bench::ChineseText;
using talvane::bench::HtmlPage;

volatile std::size_t gSink = 0;  // what the scans found, so that none is left out

struct Scan {
  const char* name;
  std::function<std::size_t()> run;
};

// The milliseconds of one scan: the median of batches of about a tenth of `seconds` each.
double MillisecondsPerScan(const Scan& scan, double seconds) {
  int perBatch = 1;
  for (;;) {
    const auto start = Clock::now();
    for (int i = 0; i < perBatch; ++i) gSink = gSink + scan.run();
    if (std::chrono::duration<double>(Clock::now() - start).count() >= seconds / 10 || perBatch >= 1 << 20) break;
    perBatch *= 2;
  }
  std::vector<double> batches;
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (batches.size() < 5 || Clock::now() < end) {
    const auto start = Clock::now();
    for (int i = 0; i < perBatch; ++i) gSink = gSink + scan.run();
    batches.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() / perBatch);
  }
  std::nth_element(batches.begin(), batches.begin() + static_cast<std::ptrdiff_t>(batches.size() / 2), batches.end());
  return batches[batches.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0.3;
  if (!(seconds > 0)) {
    std::fprintf(stderr, "usage: marker_scan_times [SECONDS]\n");
    return 2;
  }
  using namespace talvane;
  using namespace talvane::bench;
  const std::string& telecom = GBK("电信高速下载地址");
  const std::vector<Scan> scans = {
      {"Html_FindText", [] { return static_cast<std::size_t>(FindText(HtmlPage(), kRareFirst)); }},
      {"Html_FindFrequent", [] { return static_cast<std::size_t>(FindText(HtmlPage(), kFrequentFirst)); }},
      {"Html_FindTextNoCase", [] { return static_cast<std::size_t>(FindText(HtmlPage(), kRareFirst, 1, true)); }},
      {"Html_FindFrequentNoCase",
       [] { return static_cast<std::size_t>(FindText(HtmlPage(), kFrequentFirst, 1, true)); }},
      {"Html_TextBetween", [] { return TextBetween(HtmlPage(), "<div", kAbsentClosing).size(); }},
      {"Chinese_FindText", [&telecom] { return static_cast<std::size_t>(FindText(ChineseText(), telecom)); }},
  };
  // The pages are made before the first measure, so that no measure pays for them.
  gSink = HtmlPage().size() + ChineseText().size();
  for (const Scan& scan : scans) std::printf("%s %.4f ms\n", scan.name, MillisecondsPerScan(scan, seconds));
  return 0;
}
