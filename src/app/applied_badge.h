#pragma once
// The applied-skin badge: a 48 x 24 picture reading "已应用", built into the program, that the hero
// grid's all-heroes view and the skin list put on a hero's applied skin.

#include <string>

namespace talvane {

// The badge as PNG bytes (encoded once, on first use).
const std::string& AppliedBadge();

}  // namespace talvane
