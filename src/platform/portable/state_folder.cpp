/*
 * Gives the log's folder as a Path, or the empty Path when none is named.
 */
#include "platform/state_folder.h"

#include "system_parts.h"

namespace talvane {

Path StateFolder() {
  const std::filesystem::path folder = LogFolder();
  return folder.empty() ? Path() : Path::FromHost(folder);
}

}  // namespace talvane
