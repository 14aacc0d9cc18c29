#pragma once
// The id of a process that has ended: what a file named after a killed writer carries.

#include <string>
#include <string_view>

namespace talvane::testing {

// A child that ends at once, waited for: its id names no running process (until the system hands
// it out again). Each system's calls are in tests/support/<system>/dead_process.cpp.
long EndedProcessId();

// The name a temporary file of that process would have beside `target`.
inline std::string LeftoverName(std::string_view target, long owner) {
  return "." + std::string(target) + ".talvane-tmp-" + std::to_string(owner) + "-0";
}

}  // namespace talvane::testing
