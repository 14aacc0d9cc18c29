#pragma once
// The system's own words for a cause, as a failure's reason quotes them after the file it names.
// Each system's are in tests/support/<system>/system_words.cpp.

#include <string>

namespace talvane::testing {

// Why a file cannot be made in a folder that is not there.
std::string MissingFolderWords();
// Why a file cannot be deleted where a folder stands in its place.
std::string FolderInTheWayWords();

}  // namespace talvane::testing
