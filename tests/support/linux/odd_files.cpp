#include "tests/support/odd_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace talvane::testing {

// A FIFO (whose open blocks a reader that waits for a writer), a folder, a link to a device that
// never ends (/dev/zero), a link to nothing, a file whose read fails (a link to this process's
// /proc/PID/mem, which fails with an I/O error at its first byte, since nothing is mapped there),
// and, where permissions hold (not for root), a file its reader may not read.
std::vector<OddFile> OddFiles() {
  namespace fs = std::filesystem;
  std::vector<OddFile> odd = {
      {"a FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"a link to nothing", [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); }},
      {"a file whose read fails", [](const fs::path& p) { fs::create_symlink("/proc/self/mem", p); }},
  };
  if (::geteuid() != 0) {
    odd.push_back({"a file without read permission", [](const fs::path& p) {
                     {
                       std::FILE* f = std::fopen(p.c_str(), "w");
                       if (f) std::fclose(f);
                     }
                     ::chmod(p.c_str(), 0200);
                   }});
  }
  return odd;
}

}  // namespace talvane::testing
