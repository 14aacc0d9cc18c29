#pragma once
// Files and folders, named by Paths (path.h): a program path is mapped to the system's form once,
// when its Path is made, and each operation here hands that form to the system as it is.
//
// Failures are reported only through the results; nothing here logs or throws. A failed write,
// copy or delete says why: the system's words for the error and the path it concerns (as UTF-8).
// Every whole-file
// write is atomic: the bytes go to a temporary file in the same folder, reach the disk, and are
// renamed over the target, so a crash at any moment leaves either the old file or the new one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/path.h"

namespace talvane {

// True for an existing file or folder.
bool FileExists(const Path& path);
// True when anything at all is at the path, a link to nothing included: for a file whose place
// must be free before it is made, or whose odd stand-in must be read (and refused) as it is.
bool PathTaken(const Path& path);
bool IsDirectory(const Path& path);

// How a file that the program reads and then rewrites is read: a regular file gives its exact
// bytes, a missing one (no entry at the path) the empty text. Anything else fails with the
// reason, so that the rewrite is never built on bytes that were not there: a file that cannot be
// read, a folder, a FIFO or a device in the file's place, a link to a missing file, a read error.
// The file is opened without waiting: a FIFO fails at once instead of blocking the caller.
Result<std::string> ReadFileWhole(const Path& path);

// Succeeds when a regular file is at the path and can be opened for reading; fails with the reason
// otherwise, a missing file included. For files that another library opens: it would wait on a
// FIFO.
Status CheckReadableFile(const Path& path);

// The readers below are for files whose loss costs nothing (pictures, a page's copy): what is not
// a regular file, or cannot be read, gives the empty text. They never wait on a FIFO either.

// The file's bytes up to its first zero byte; the empty text when it is missing or unreadable.
std::string ReadFileText(const Path& path);
// The file's exact bytes; empty when it is missing or unreadable.
std::string ReadFileBytes(const Path& path);
// Each file's bytes as ReadFileBytes gives them, in the same order, read on two threads at once:
// for a page of small files, where waiting for the system costs more than the bytes.
std::vector<std::string> ReadFilesBytes(const std::vector<Path>& paths);

// The file's first `bytes` bytes (all of a shorter file); empty when it is missing or unreadable.
std::string ReadFileStart(const Path& path, std::size_t bytes);

// Replaces (or creates) the file with these bytes, atomically. The folder must exist. A replaced
// regular file keeps its permissions and its hidden and system attributes; anything else in its
// place (a link to a device, say) hands on nothing, and the new file has the program's own mode.
Status WriteFileWhole(const Path& path, std::string_view bytes);

// Each piece of a file's bytes as it is read or copied, in order, for a caller that sums them up
// on the way.
using BytesSeen = std::function<void(std::string_view bytes)>;

// Copies a file over `target` (replacing it), atomically. The source must be a regular file: a
// FIFO or a device (/dev/zero) is refused before anything is written. The copy also stops, and
// fails, rather than leave less than `keepFree` bytes free on the target's disk. A source the
// system named itself (a file the player picked, a command's argument) comes as Path::FromHost.
// `seen`, when given, receives every piece written to the target, in order.
Status CopyFileReplacing(const Path& source, const Path& target, std::int64_t keepFree = 0, const BytesSeen& seen = {});

// Reads a regular file from start to end in pieces of at most 64 KiB, handing each to `seen`;
// fails with the reason when it is missing, not a regular file, or cannot be read to its end.
Status ReadFileInPieces(const Path& path, const BytesSeen& seen);

// Deletes one file (not a folder).
Status DeleteFile(const Path& path);
// Deletes a folder with everything below it, or a single file. Links are removed, never followed.
Status DeleteTree(const Path& path);

// Whether the file exists and its owner has taken away every write permission (what marking a file
// read-only does, also through Wine). An atomic rewrite would replace it all the same, so writers
// that must respect the mark ask first.
bool IsReadOnlyFile(const Path& path);

// Removes the temporary files that the writers here (WriteFileWhole, CopyFileReplacing,
// ChunkedFileWriter) of a process no longer running left in the folder: a killed process leaves
// its ".NAME.talvane-tmp-PID-N" behind, which may hold hundreds of megabytes. Only that naming is
// the program's own: another program's temporary files (a browser's or a download tool's
// ".NAME.tmp-PID-N" in the player's downloads) are never touched, and those of a running process
// of ours are its own business and stay. The host paths of the files removed.
std::vector<std::string> RemoveLeftoverTemporaries(const Path& folder);

// The names (GBK) of the regular files in a folder, in no set order, without the temporary files
// of the writers here (those of RemoveLeftoverTemporaries, running or not); none when the folder
// is missing or cannot be listed.
std::vector<std::string> FolderFileNames(const Path& folder);

// The size of a file in bytes, or −1 when it is missing or not a file.
std::int64_t FileSize(const Path& path);

// The bytes an unprivileged program may still write on the file system that holds the file or
// folder, or that would hold it (its folder's) when it is not there yet; −1 when that cannot be told.
std::int64_t FreeDiskBytes(const Path& path);

// Why the disk of `target` cannot take `coming` more bytes and keep `keepFree` bytes free
// ("the disk is nearly full: 80 MiB free, 100 MiB are kept"); empty while it can, when keepFree
// is 0, and when the free space cannot be told.
std::string DiskShortage(const Path& target, std::int64_t coming, std::int64_t keepFree);

// Creates one folder; its parent must exist. Succeeds when the folder exists afterwards.
Status CreateDirectory(const Path& path);

// Creates a folder and every missing folder above it. Succeeds when the folder exists afterwards.
Status MakeFolderWithParents(const Path& path);

// Makes a new, empty folder of the caller's own in the system's temporary folder, named `prefix`
// and a few characters no other folder there has; its path. The caller removes it.
Result<Path> MakeScratchFolder(std::string_view prefix);

// Sets the hidden and system attributes (clearing the others), stored in the user.DOSATTRIB
// extended attribute that Wine and Samba read. Where the file system keeps no extended attributes
// nothing is stored and the result is false.
bool SetFileAttributes(const Path& path, bool hidden, bool system);

// The attribute bits stored for the path (0x2 hidden, 0x4 system), 0 when none are stored.
int GetFileAttributes(const Path& path);

// A file written in chunks, for downloads and copies. The chunks go to a temporary file beside the
// target; Commit() renames it over the target. A writer destroyed without a successful Commit()
// removes its temporary file, so the target never holds a partial file. Unlike WriteFileWhole it
// does not wait for the disk: these are packs that can be fetched or copied again, often hundreds
// of megabytes, and the kernel writes them back in its own time.
class ChunkedFileWriter {
 public:
  // Opens the temporary file; ok() tells whether that worked (the folder must exist), status() why not.
  explicit ChunkedFileWriter(const Path& targetPath);
  ~ChunkedFileWriter();
  ChunkedFileWriter(const ChunkedFileWriter&) = delete;
  ChunkedFileWriter& operator=(const ChunkedFileWriter&) = delete;

  bool ok() const { return status_.ok(); }
  // The first failure of the writer, success while there is none.
  const Status& status() const { return status_; }
  Status Write(std::string_view chunk);
  // Renames the temporary file over the target. Fails (and nothing is replaced) after any failure.
  Status Commit();
  std::int64_t written() const { return written_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  Status status_;
  std::int64_t written_ = 0;
};

}  // namespace talvane
