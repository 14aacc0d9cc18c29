#pragma once
// A text that must never reach a log, a message or the terminal: the hero database's password.

#include <string>
#include <utility>

namespace talvane {

// A text that must never reach a log, a message or the terminal. It has no stream output; the one
// place that needs the value asks for it by name.
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string value) : value_(std::move(value)) {}
  const std::string& Reveal() const { return value_; }
  bool empty() const { return value_.empty(); }

 private:
  std::string value_;
};

}  // namespace talvane
