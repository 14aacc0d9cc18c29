#pragma once
// Pictures drawn on request: a JPEG tile of a given size with a coloured background and a few
// centred lines of text (hero name, skin name or number), so every picture the program fetches
// from the demo site is a real image that says what it stands for.

#include <string>
#include <string_view>
#include <vector>

namespace talvane::demo {

// A JPEG of width × height pixels showing the lines (UTF-8), each shrunk or wrapped to fit. The
// background colour follows from `seed`, so the same picture always looks the same. Without a
// usable font the tile is drawn without its text.
std::string DrawTile(int width, int height, const std::vector<std::string>& lines, std::string_view seed);

// Whether a font for the tiles' text was found (fontconfig's "Noto Sans CJK SC", else the Debian
// path of fonts-noto-cjk).
bool TileFontAvailable();

}  // namespace talvane::demo
