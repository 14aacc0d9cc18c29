#pragma once
// The server's side of an answer held back: a loopback handler says it has the request and waits
// until the test lets it go, or gives up after a wait far beyond anything a test should need, so
// that a test can tell an exchange that ended early from one the server ended.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace talvane::testing {

class HeldAnswer {
 public:
  static constexpr std::chrono::seconds kGiveUp{30};

  // In the handler: true when the test let it go, false when it gave up waiting.
  bool Hold() {
    std::unique_lock lock(mutex_);
    ++arrivals_;
    changed_.notify_all();
    return changed_.wait_for(lock, kGiveUp, [this] { return released_; });
  }
  // Waits until a request is held; false when none came within kGiveUp.
  bool AwaitArrival() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kGiveUp, [this] { return arrivals_ > 0; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  bool released() {
    std::lock_guard lock(mutex_);
    return released_;
  }
  int arrivals() {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrivals_ = 0;
  bool released_ = false;
};

}  // namespace talvane::testing
