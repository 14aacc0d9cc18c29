#pragma once
// The small files of /proc, and of folders laid out like it, and the read loop every file read uses.

#include <cstddef>
#include <filesystem>
#include <string>

namespace talvane {

// A file read whole. A process can end between the listing of /proc and the reading of its files;
// they then fail to read ("no such process"). What was read before the failure is the answer (often
// nothing): a failed read never ends the caller.
std::string ReadProcFile(const std::filesystem::path& path);

// Appends an open file's bytes to `out` up to its end or until `out` holds `limit` bytes, reading
// again when a signal breaks a read. False when a read fails; `out` then holds what came before.
bool ReadToEnd(int fd, std::string& out, size_t limit = static_cast<size_t>(-1));

}  // namespace talvane
