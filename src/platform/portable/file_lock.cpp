// The lock's patience, the same on every system.
#include "platform/file_lock.h"

#include <charconv>

#include "platform/environment.h"

namespace talvane {

// The time the lock waits: TALVANE_LOCK_WAIT in seconds, fractions allowed, read anew at each
// call.
std::chrono::milliseconds FileLock::Patience() {
  const std::string text = EnvironmentValue("TALVANE_LOCK_WAIT");
  double seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // Text that is not wholly a number, NaN, a negative value or more than a day gives the 10 s
  // default.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !(seconds >= 0) || seconds > 86400) {
    return std::chrono::seconds(10);
  }
  // Cut to whole milliseconds: "2.5" gives 2500 ms, "0.0004" gives 0.
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

// The wait is read from the environment each time a lock is made this way.
FileLock::FileLock(FolderOf file) : FileLock(std::move(file), Patience()) {}

}  // namespace talvane
