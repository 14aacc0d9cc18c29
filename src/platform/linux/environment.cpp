#include "platform/environment.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>

namespace talvane {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

// Made once and kept for the whole process: a reader may hold a reference into it at any time.
std::atomic<const Variables*> gFrozen{nullptr};

}  // namespace

std::string EnvironmentValue(std::string_view name) {
  if (const Variables* frozen = gFrozen.load(std::memory_order_acquire)) {
    const auto found = frozen->find(name);
    return found == frozen->end() ? std::string() : found->second;
  }
  const std::string key(name);
  const char* value = std::getenv(key.c_str());
  return value ? value : "";
}

void FreezeEnvironment() {
  if (gFrozen.load()) return;
  auto* copy = new Variables;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    copy->emplace(text.substr(0, eq), text.substr(eq + 1));  // the first of two copies, as getenv reads
  }
  gFrozen.store(copy, std::memory_order_release);
}

}  // namespace talvane
