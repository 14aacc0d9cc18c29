#include "tests/support/odd_files.h"

namespace talvane::testing {

// A folder. The system has no FIFOs or devices to name by a file path, and a file's read
// permission is its access list, which Wine keeps no record of.
std::vector<OddFile> OddFiles() {
  namespace fs = std::filesystem;
  return {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
  };
}

}  // namespace talvane::testing
