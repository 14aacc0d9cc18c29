/*
 * Draws a download's progress line in place. Show stores every chunk's totals but redraws at most
 * once per 100 ms, and DrawIfChanged skips text equal to the last drawn. Finish draws the final
 * state and ends the line only if something was drawn.
 */
#include "cli/progress_line.h"

#include <algorithm>

#include "net/download.h"
#include "text/encoding.h"

namespace talvane::cli {

void ProgressLine::Show(std::int64_t total, std::int64_t received) {
  total_ = total;
  received_ = received;
  const auto now = std::chrono::steady_clock::now();
  if (now - drawn_ < std::chrono::milliseconds(100)) return;
  drawn_ = now;
  DrawIfChanged();
}

void ProgressLine::Finish() {
  if (received_ > 0 || total_ > 0) DrawIfChanged();
  if (!last_.empty()) std::fputc('\n', stream_);
  std::fflush(stream_);
}

void ProgressLine::DrawIfChanged() {
  const std::string text = DownloadProgressText(total_, received_);
  if (text != last_) Draw(text, DownloadPercent(total_, received_));
}

void ProgressLine::Draw(const std::string& text, int percent) {
  constexpr int kWidth = 30;
  // With kWidth 30, 50 percent fills 15 cells and 99 percent fills 29 by integer division; other
  // percents are clamped to 0..100 first.
  const int filled = std::clamp(percent, 0, 100) * kWidth / 100;
  const std::string bar = "\r[" + std::string(static_cast<size_t>(filled), '#') +
                          std::string(static_cast<size_t>(kWidth - filled), '.') + "] ";
  std::fputs(bar.c_str(), stream_);
  const std::string utf8 = GbkToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stream_);
  std::fputs("\x1b[K", stream_);
  std::fflush(stream_);
  last_ = text;
}

}  // namespace talvane::cli
