#pragma once
// The progress line of a download on the terminal: a bar and the status text, redrawn in place
// when the text changes, at most ten times a second.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace talvane::cli {

class ProgressLine {
 public:
  // Draws on `stream`: stdout where the download is the command's output, stderr where the
  // command's output is something else.
  explicit ProgressLine(std::FILE* stream = stdout) : stream_(stream) {}

  // Called after every chunk: the text is only formed when a redraw is due.
  void Show(std::int64_t total, std::int64_t received);
  // Draws the last state and ends the line.
  void Finish();

 private:
  void DrawIfChanged();
  void Draw(const std::string& text, int percent);

  std::FILE* stream_;
  std::string last_;
  std::int64_t total_ = 0, received_ = 0;
  std::chrono::steady_clock::time_point drawn_{};
};

}  // namespace talvane::cli
