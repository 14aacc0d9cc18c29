#pragma once
// RunWithin (doctor_checks.h): a bounded wait for one piece of work on a thread of its own.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace talvane {

template <typename T>
Timed<T> RunWithin(std::chrono::milliseconds limit, std::stop_token stop, std::function<T(std::stop_token)> work) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<T> answer;
  } shared;
  const auto start = std::chrono::steady_clock::now();
  Timed<T> timed;
  {
    std::jthread worker([&shared, &work](std::stop_token own) {
      T answer = work(own);
      std::lock_guard lock(shared.mutex);
      shared.answer = std::move(answer);
      shared.done.notify_all();
    });
    std::stop_callback passOn(stop, [&worker, &shared] {
      worker.request_stop();
      { std::lock_guard wake(shared.mutex); }
      shared.done.notify_all();
    });
    std::unique_lock lock(shared.mutex);
    shared.done.wait_until(lock, start + limit, [&] { return shared.answer.has_value() || stop.stop_requested(); });
    if (shared.answer) {
      timed.answer = std::move(shared.answer);
      timed.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
    lock.unlock();
    // The jthread asks the work to stop and joins it as it goes.
  }
  if (!timed.answer) timed.took = limit;
  return timed;
}

}  // namespace talvane
