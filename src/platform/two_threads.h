#pragma once
// Work on many independent items shared by the calling thread and one more: each takes the next
// item not yet taken, so the two finish together however uneven the items are. With fewer than two
// items, or a single core, the calling thread does it all.

#include <atomic>
#include <cstddef>
#include <thread>

namespace talvane {

// Calls work(i) once for every i below `count`, from the calling thread or a helper thread; returns
// when all are done. `work` must be safe to call from two threads at once for different items.
template <typename Work>
void ForEachOnTwoThreads(std::size_t count, const Work& work) {
  std::atomic<std::size_t> next = 0;
  auto run = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  if (count < 2 || std::thread::hardware_concurrency() < 2) {
    run();
    return;
  }
  std::thread helper(run);
  run();
  helper.join();
}

}  // namespace talvane
