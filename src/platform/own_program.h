#pragma once
// The program's own executable, as the system's process list names it.

#include <string>

namespace talvane {

// The file name of the running executable (GBK, without its folder): "talvane", or "Talvane.exe"
// on Windows; the empty text when the system does not say.
std::string OwnExecutableName();

}  // namespace talvane
