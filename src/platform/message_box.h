#pragma once
// The program's modal message boxes, as the desktop toolkit shows them. Callers pass fixed GBK
// texts; the box blocks the calling thread until the user closes it.

#include <string_view>

namespace talvane {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A box with a single OK button.
  virtual void ShowOk(std::string_view text, std::string_view title) = 0;
};

}  // namespace talvane
