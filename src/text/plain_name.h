#pragma once
// Names from outside (a publisher's page, a script, a catalogue, a file the player picked) that the
// program joins into a path or writes as a line of the game's package list.
//
// A plain name names one entry of one folder and nothing else: it is not empty, not "." or "..",
// and holds no '\' or '/' (outside two-byte characters, whose second byte may be 0x5C), no ':'
// (a drive letter, or an alternate stream on Windows), and no control byte (below 0x20, or 0x7F),
// which a list line cannot hold: a CR or LF would end the line and begin another.

#include <string>
#include <string_view>

namespace talvane {

bool IsPlainName(std::string_view name);

// Why a name is not plain, for a reason ("holds a line break", "names a folder above"); the empty
// text for a plain name.
std::string PlainNameProblem(std::string_view name);

}  // namespace talvane
