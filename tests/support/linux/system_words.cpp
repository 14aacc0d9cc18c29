/*
 * The system's own error texts for a missing path and a path that is a folder, as strerror gives
 * them.
 */
#include "tests/support/system_words.h"

#include <cerrno>
#include <cstring>

namespace talvane::testing {

std::string MissingFolderWords() { return std::strerror(ENOENT); }
std::string FolderInTheWayWords() { return std::strerror(EISDIR); }

}  // namespace talvane::testing
