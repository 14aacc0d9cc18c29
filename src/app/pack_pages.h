#pragma once
// The five resource pack pages: each kind's list, filled from its catalogue section on a worker
// each time its page is chosen; a left click installs a pack (through the download window), a
// right click removes one; and the import button, which installs a zip the player already has.
// Kinds are counted 0 to 4 in the order of kResourceKinds.

#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

#include "app/app_state.h"

namespace talvane {

// Where the pack lists lie on their pages (the hero grid's place on page 1).
inline constexpr Rect kPackListPlace{168, 6, 848, 490};

// The loading indicator ("加载N%") on a pack page: centred over the list's place.
Rect PackLoadingIndicatorRect();

// Starts the kind's list load on a worker; a load of the same kind still running is asked to
// stop, and never draws again once the new one has begun.
void StartPackListLoad(AppState& app, int kind);

// The load itself, on its worker: the catalogue's items read and their previews fetched or taken
// from the cache, each step handed to the UI thread, where the list is placed on its page on first
// use, the percentage label counts up while the items are appended, and the label goes at the end.
// Stops between items when asked; a step handed over before the stop is dropped on the UI thread.
void LoadPackList(AppState& app, int kind, std::stop_token stop);

// The marks of the kind's items as the game folder holds them now: "已安装" on an item whose pack
// file is there, "使用中" on one the package list names as well. A load shows them at its end; the
// install, remove, import and clear show them again when they have changed the game folder.
void ShowPackMarks(AppState& app, int kind);
void ShowAllPackMarks(AppState& app);

// After a change to what is installed: the marks of every list and the 已安装 page read again.
void ShowWhatIsInstalled(AppState& app);

// The message of a removal that failed, with its reason (UTF-8).
void ShowRemovalFailure(AppState& app, std::string_view reason);

// A left click on item n: the kind's checks and question, the job, then the download window; the
// marks are read again once it has closed.
void InstallPackClicked(AppState& app, int kind, int n);

// A right click on item n: the pack and its package list line removed after a question, or the
// note that it is absent.
void RemovePackClicked(AppState& app, int kind, int n);

// The import button: a zip chosen with the file chooser is copied into the game on a worker, the
// button's caption telling the import's state.
void ImportButtonClicked(AppState& app);

// The import worker's work: the copy and the line, its outcome handed to ShowImportEnd.
void ImportWorker(AppState& app, const std::filesystem::path& source);

// On the UI thread: what an import came to, in the marks, the 已安装 page, the button's caption and
// a message.
void ShowImportEnd(AppState& app, const Status& imported);

}  // namespace talvane
