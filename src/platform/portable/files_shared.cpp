// The parts of files.h that stand on its other operations alone, the same on every system.
#include <fstream>

#include "platform/files.h"
#include "platform/two_threads.h"

namespace talvane {

std::string ReadFileText(const Path& path) {
  std::string bytes = ReadFileBytes(path);
  if (const size_t zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
  return bytes;
}

std::vector<std::string> ReadFilesBytes(const std::vector<Path>& paths) {
  std::vector<std::string> files(paths.size());
  ForEachOnTwoThreads(paths.size(), [&](size_t i) { files[i] = ReadFileBytes(paths[i]); });
  return files;
}

std::string DiskShortage(const Path& target, std::int64_t coming, std::int64_t keepFree) {
  if (keepFree <= 0) return {};
  const std::int64_t free = FreeDiskBytes(target);
  if (free < 0 || free - coming >= keepFree) return {};
  return "the disk is nearly full: " + std::to_string(free / 1048576) + " MiB free, " +
         std::to_string(keepFree / 1048576) + " MiB are kept";
}

Status ReadFileInPieces(const Path& path, const BytesSeen& seen) {
  // Asked first, without waiting: a stream opened on a FIFO would wait for a writer.
  if (Status readable = CheckReadableFile(path); !readable) return readable;
  std::ifstream file(path.Host(), std::ios::binary);
  if (!file) return Failure{"cannot read " + path.Shown()};
  std::string piece(65536, '\0');
  while (file) {
    file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const auto got = static_cast<size_t>(file.gcount());
    if (got > 0) seen(std::string_view(piece.data(), got));
  }
  if (!file.eof()) return Failure{"cannot read " + path.Shown() + " to its end"};
  return {};
}

}  // namespace talvane

namespace talvane {

Status MakeFolderWithParents(const Path& path) {
  if (path.empty()) return Failure{"no folder named"};
  if (IsDirectory(path)) return {};
  // The folders above come first; a path of one component has none to make.
  if (const Path parent = path.Parent(); !parent.empty() && !(parent == path) && !IsDirectory(parent)) {
    if (Status made = MakeFolderWithParents(parent); !made) return made;
  }
  return CreateDirectory(path);
}

}  // namespace talvane
