/*
 * Reads and sets this process's environment variables; unset and empty are told apart: nullopt
 * against an empty string.
 */
#include "tests/support/system_env.h"

#include <stdlib.h>

namespace talvane {

std::optional<std::string> SystemEnv(const char* name) {
  if (const char* value = getenv(name)) return value;
  return std::nullopt;
}

void SetSystemEnv(const char* name, const std::optional<std::string>& value) {
  // setenv's last argument, 1, overwrites a value already set.
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

}  // namespace talvane
