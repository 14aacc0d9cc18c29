#pragma once
// The process list read from a /proc-like folder that a test lays out. Production code never
// includes this.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace talvane {

// ListProcesses and ProcessImagePath, read from `procRoot` in place of /proc.
std::vector<ProcessRecord> ListProcessesIn(const std::filesystem::path& procRoot, bool withPaths);
std::string ProcessImagePathIn(const std::filesystem::path& procRoot, int processId);

}  // namespace talvane
