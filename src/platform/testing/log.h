#pragma once
// What only tests change about the log: the size at which it starts a new file. Production code
// never includes this.

#include <cstdint>

namespace talvane {

// The size in bytes a file of the log is kept within (1 MiB unless changed).
void SetLogSizeLimit(std::int64_t bytes);

}  // namespace talvane
