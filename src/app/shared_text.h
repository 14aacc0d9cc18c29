#pragma once
// A text that one thread replaces while others read it: readers always get a whole value.

#include <mutex>
#include <string>

namespace talvane {

class SharedText {
 public:
  SharedText() = default;
  explicit SharedText(std::string value) : value_(std::move(value)) {}
  std::string Get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void Set(std::string value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  std::string value_;
};

}  // namespace talvane
