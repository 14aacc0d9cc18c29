#pragma once
// The shade strip: a 100 x 20 picture of black at 60 % opacity, built into the program. Stretched
// over the lower part of a pack list item's preview, it darkens the picture under the item's name
// so that the white name stays readable on any preview.

#include <string>

namespace talvane {

// The strip as PNG bytes: 100 x 20 RGBA, every pixel (0, 0, 0, 153); encoded once, on first use.
const std::string& ShadeStrip();

}  // namespace talvane
