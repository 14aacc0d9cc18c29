#pragma once
// The heroes the game offers free this week, from the publisher's free-heroes script
// (biz/hero/free.js on the game's web site), as the strip along the bottom of the window shows them.

#include <string>
#include <string_view>
#include <vector>

namespace talvane {

// The hero keys the strip shows, in the script's order. The script assigns
// LOLherojs.free={"keys":{"1":"Annie","2":"Olaf",…},"data":…; each entry's key is the text between
// its first ":" + '"' and the '"' after it. The last four entries are never shown, so a script of
// four entries or fewer, or one without the markers, gives none. A key names the hero's icon file,
// so an entry whose key is no plain name (text/plain_name.h) is left out, and the others keep
// their order.
std::vector<std::string> WeeklyFreeHeroKeys(std::string_view script);

}  // namespace talvane
