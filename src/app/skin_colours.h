#pragma once
// The colours the program gives its own cells and pictures on the window's dark skin. Every text
// drawn on a surface of the skin reaches a contrast of 4.5:1 or more against it.

#include "platform/toolkit.h"

namespace talvane {

// The lists' surface (the skin's icon lists and the window behind them).
inline constexpr Rgba kSkinListSurface{21, 23, 28, 255};
// Text on the lists: names under the heroes' icons, pack names, keys without icons.
inline constexpr Rgba kSkinText{228, 230, 235, 255};
// The marks on a pack's item, dark text on a light ground of their own: "已安装" (its file is in
// the game folder) on green, "使用中" (the package list names it) on the skin's orange.
inline constexpr Rgba kMarkText{21, 23, 28, 255};
inline constexpr Rgba kInstalledMarkGround{92, 196, 124, 255};
inline constexpr Rgba kActiveMarkGround{255, 128, 0, 255};
// The ground of the loading indicator over a pack page (its text is kSkinText).
inline constexpr Rgba kLoadingGround{12, 13, 17, 255};
// The rows of the 已安装 page (their text is kSkinText), and their remove button (kMarkText on it).
inline constexpr Rgba kInstalledRowGround{34, 37, 45, 255};
inline constexpr Rgba kRemoveButtonGround{255, 128, 0, 255};
// A cell that is there for the program's own use and is not to be seen.
inline constexpr Rgba kUnseen{0, 0, 0, 0};
// The backdrop behind the skin panel's hero and skin names: dark and mostly opaque, so that the
// names in kSkinText stay readable over any splash picture, the whitest included.
inline constexpr Rgba kNameBackdrop{12, 13, 17, 200};

// `top` laid over the opaque `ground` by its alpha: the colour the screen shows.
Rgba Over(const Rgba& top, const Rgba& ground);

// The contrast of two opaque colours, from 1 (none) to 21 (black on white), as the web's
// accessibility guidelines measure it.
double ContrastRatio(const Rgba& a, const Rgba& b);

}  // namespace talvane
