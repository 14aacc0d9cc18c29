#pragma once
// The applied-skin badge: a 48 x 24 picture reading "已应用", built into the program, that the hero
// grid's all-heroes view and the skin list put on a hero's applied skin. It is built in twice: as
// it is, and drawn at 96 x 48 for screens of twice the pixels (Toolkit::PixelRatio).

#include <string>

namespace talvane {

// The badge as PNG bytes for a screen of `pixelRatio`: 48 x 24 at 1, 96 x 48 at 2 or more (each
// encoded once, on first use).
const std::string& AppliedBadge(int pixelRatio = 1);

}  // namespace talvane
