#include "platform/own_program.h"

#include <fstream>

#include "text/encoding.h"

namespace talvane {

// The first word of the command line, as /proc's process list shows a Wine program's Windows path
// too (platform/processes.h).
std::string OwnExecutableName() {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string first;
  std::getline(cmdline, first, '\0');
  const size_t cut = first.find_last_of("/\\");
  return Utf8ToGbk(cut == std::string::npos ? first : first.substr(cut + 1));
}

}  // namespace talvane
