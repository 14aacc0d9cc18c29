#pragma once
// The small files of /proc, and of folders laid out like it.

#include <filesystem>
#include <string>

namespace talvane {

// A file read whole. A process can end between the listing of /proc and the reading of its files;
// they then fail to read ("no such process"). What was read before the failure is the answer (often
// nothing): a failed read never ends the caller.
std::string ReadProcFile(const std::filesystem::path& path);

}  // namespace talvane
