#pragma once
// The game's stock package list in the demo: what the stock list page serves and what the sandbox
// game folder's ClientZips.txt starts with.

#include <array>
#include <string_view>

namespace talvane::demo {

inline constexpr std::array<std::string_view, 4> kStockLines = {
    "Data\\Packs\\Characters.zip",
    "Data\\Packs\\Maps.zip",
    "Data\\Packs\\Interface.zip",
    "Data\\Packs\\Sounds.zip",
};

}  // namespace talvane::demo
