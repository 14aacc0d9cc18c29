#pragma once
// Message boxes that record what they were asked to show.

#include <string>
#include <string_view>
#include <vector>

#include "platform/message_box.h"

namespace talvane::testing {

class FakeMessageBoxes final : public MessageBoxes {
 public:
  struct Shown {
    std::string text, title;
  };
  void ShowOk(std::string_view text, std::string_view title) override {
    shown.push_back({std::string(text), std::string(title)});
  }
  std::vector<Shown> shown;
};

}  // namespace talvane::testing
