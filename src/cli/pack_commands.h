#pragma once
// talvane-cli's resource pack commands: what a kind's pack list shows, installing, removing and
// importing packs as the pack pages and the import button do, and a publisher's check of a whole
// catalogue. KIND is a kind's word or its catalogue section tag: skins (zzpf), maps (ditu), ui
// (jiem), other (qita) or wards (yanp). The configuration page is --config SOURCE, else the one
// the program folder's settings name.

#include "cli/command.h"

namespace talvane::cli {

// packs list KIND [--config SOURCE] [--json] [--program-dir DIR]
//   The kind's list as the window shows it, its missing previews fetched into the preview cache
//   first: one line per item (number, name, preview file and its size), or
//   {"count":N,"items":[{"n":1,"name":…,"preview":…,"previewBytes":k}]}. The preview is given as
//   its Linux path.
// packs install KIND N [--config SOURCE] [--program-dir DIR] [--game-root DIR]
//   Installs record N as a confirmed click does, with a progress bar on stderr. Exit 1 with the
//   window's message on stderr when the download fails or the file is refused, or when the
//   configuration switches custom hero skins off.
// packs remove KIND N [--program-dir DIR] [--game-root DIR]
//   Removes the pack of record N as a confirmed right click does: its line leaves the package
//   list (or the parked lines), then its file goes. Exit 1 when it is not installed.
// packs remove FILE [--program-dir DIR] [--game-root DIR]
//   Removes a pack by the file name its line gives (an imported zip's as well; the name holds
//   ".zip"): its line, listed or parked, and its file, whichever are there. Exit 1 when neither is.
// packs installed [--json] [--program-dir DIR] [--game-root DIR]
//   Every program line of the package list, then the parked ones, as the window's 已安装 page
//   shows them: one line per pack (the kind's word, or "imported"; the file name; "listed" or
//   "parked", and ", file missing" when the file is gone), or
//   {"count":N,"packs":[{"kind":…,"n":3,"file":…,"parked":false,"filePresent":true}]} (n is 0 for
//   an imported zip). A pack whose file is no whole zip archive reads ", broken (why)" after its
//   state, or "broken":true with its "problem". Exit 1 when a list cannot be read.
// packs verify [--json] [--program-dir DIR] [--game-root DIR]
//   Checks every program line's pack, listed or parked (see packs/pack_verify.h): one line per pack,
//   its file name and OK, BROKEN (why), CHANGED (why), MISSING or NOT RECORDED, or
//   {"count":N,"ok":true,"packs":[{"kind":…,"n":3,"file":…,"parked":false,"state":"OK"}]} with a
//   "why" where there is one. Exit 0 when no pack is broken, changed or missing, 1 otherwise and
//   when a list cannot be read.
// packs import FILE [--program-dir DIR] [--game-root DIR]
//   Copies a zip into the game's package folder and names it in MountList, as the import button
//   does. A path without ".zip" is refused (exit 1), and so is a failed copy.
int Packs(const Args& args);

// catalogue check [SOURCE | --config SOURCE] [--json] [--program-dir DIR]
//   Checks every record of every kind of the configuration's catalogue (see packs/catalogue_check.h):
//   one line per problem (kind, record, what is wrong) and a summary line, or
//   {"records":N,"problems":[{"kind":…,"n":…,"problem":…}]}. Exit 0 when there is no problem, 1
//   otherwise, and also when SOURCE holds no catalogue. No game folder and no preview cache is
//   touched.
int CatalogueCheck(const Args& args);

}  // namespace talvane::cli
