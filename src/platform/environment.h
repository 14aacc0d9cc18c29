#pragma once
// The environment variables the program reads (HOME, WINEPREFIX, the XDG folders, its own
// TALVANE_ settings). glibc's getenv is not safe beside a setenv in another thread, and the web
// engine sets variables of its own on the UI thread while workers read theirs: the window program
// freezes its environment first thing in main, and from then on every read is of that copy.

#include <string>
#include <string_view>

namespace talvane {

// The variable's value; empty when it is not set.
std::string EnvironmentValue(std::string_view name);

// Copies the environment as it is now, for every later EnvironmentValue. Called before any thread
// starts; later changes to the process environment are no longer seen.
void FreezeEnvironment();

}  // namespace talvane
