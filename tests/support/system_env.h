#pragma once
// The process environment as the program reads it (platform/environment.h), for ScopedEnv: a test
// sets a variable here, and both the program and the programs it starts see it. Each system's
// calls are in tests/support/<system>/system_env.cpp.

#include <optional>
#include <string>

namespace talvane {

// The variable's value (UTF-8); nothing when it is not set.
std::optional<std::string> SystemEnv(const char* name);
// Sets the variable, or removes it for nothing.
void SetSystemEnv(const char* name, const std::optional<std::string>& value);

}  // namespace talvane
