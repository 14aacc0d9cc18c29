// Draws the placeholder hero icons of the program folder: for each hero of the roster source,
// t\<key>_Square_0.jpg, a 120 x 120 tile in a colour of its own with the hero's Chinese name.
// The program ships no game art; these keep the hero grid readable until real pictures replace them.
//
//   hero_icons ROSTER FONT OUT_DIR

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "heroes/hero_roster.h"
#include "platform/files.h"
#include "platform/path.h"
#include "text/encoding.h"
#include "tools/text_tile.h"

namespace {

constexpr int kSide = 120;

// A dark, saturated colour from the key, so that neighbours in the grid differ and white reads well.
std::uint32_t TileColour(const std::string& key) {
  std::uint32_t hash = 2166136261u;
  for (char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  const double h = (hash % 360) / 60.0, s = 0.65, v = 0.55;
  const double c = v * s, x = c * (1 - std::abs(std::fmod(h, 2.0) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0:
      r = c, g = x;
      break;
    case 1:
      r = x, g = c;
      break;
    case 2:
      g = c, b = x;
      break;
    case 3:
      g = x, b = c;
      break;
    case 4:
      r = x, b = c;
      break;
    default:
      r = c, b = x;
      break;
  }
  auto byte = [&](double f) { return static_cast<std::uint32_t>((f + m) * 255 + 0.5); };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Names of up to four characters take one line; longer ones are split over two.
void DrawName(FT_Face face, talvane::RgbCanvas& image, const std::vector<char32_t>& name) {
  std::vector<std::vector<char32_t>> lines;
  const auto dot = std::find(name.begin(), name.end(), U'\u00B7');  // a full name breaks at its middle dot
  if (dot != name.end()) {
    lines.emplace_back(name.begin(), dot);
    lines.emplace_back(dot + 1, name.end());
  } else if (name.size() <= 4) {
    lines.push_back(name);
  } else {
    const auto half = static_cast<std::ptrdiff_t>((name.size() + 1) / 2);
    lines.emplace_back(name.begin(), name.begin() + half);
    lines.emplace_back(name.begin() + half, name.end());
  }
  FT_UInt pixels = 30;
  for (; pixels > 10; --pixels) {
    FT_Set_Pixel_Sizes(face, 0, pixels);
    bool fits = true;
    for (const auto& line : lines) fits = fits && talvane::LineWidth(face, line) <= kSide - 12;
    if (fits) break;
  }
  const int lineHeight = static_cast<int>(pixels) * 13 / 10;
  const int top = (kSide - lineHeight * static_cast<int>(lines.size())) / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int baseline = top + lineHeight * static_cast<int>(i) + static_cast<int>(pixels) * 19 / 20;
    talvane::DrawCentredLine(image, face, lines[i], baseline);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: hero_icons ROSTER FONT OUT_DIR\n");
    return 2;
  }
  const talvane::Roster roster = talvane::ParseRoster(talvane::ReadFileBytes(argv[1]));
  if (!roster.errors.empty() || roster.heroes.empty()) {
    std::fprintf(stderr, "hero_icons: %s is not a sound roster\n", argv[1]);
    return 1;
  }
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || !(face = talvane::OpenChineseFace(library, argv[2]))) {
    std::fprintf(stderr, "hero_icons: cannot load the font %s\n", argv[2]);
    return 1;
  }
  int status = 0;
  for (const talvane::RosterHero& hero : roster.heroes) {
    talvane::RgbCanvas image(kSide, kSide);
    const std::uint32_t colour = TileColour(hero.key);
    for (size_t i = 0; i < image.rgb.size(); i += 3) {
      image.rgb[i] = static_cast<std::uint8_t>(colour >> 16);
      image.rgb[i + 1] = static_cast<std::uint8_t>(colour >> 8);
      image.rgb[i + 2] = static_cast<std::uint8_t>(colour);
    }
    DrawName(face, image, talvane::Utf8CodePoints(talvane::GbkToUtf8(talvane::HeroNamePart(hero.displayName))));
    const std::string out = std::string(argv[3]) + "/" + hero.key + "_Square_0.jpg";
    if (!talvane::WriteFileWhole(talvane::Path::FromHost(out), talvane::EncodeJpeg(image, 90))) {
      std::fprintf(stderr, "hero_icons: cannot write %s\n", out.c_str());
      status = 1;
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return status;
}
