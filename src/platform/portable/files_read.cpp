// The reads of files.h that stand on its other reads alone, the same on every system.
#include "platform/files.h"
#include "platform/two_threads.h"

namespace talvane {

std::string ReadFileText(std::string_view path) {
  std::string bytes = ReadFileBytes(path);
  if (const size_t zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
  return bytes;
}

std::vector<std::string> ReadFilesBytes(const std::vector<std::string>& paths) {
  std::vector<std::string> files(paths.size());
  ForEachOnTwoThreads(paths.size(), [&](size_t i) { files[i] = ReadFileBytes(paths[i]); });
  return files;
}

}  // namespace talvane
