#pragma once
// The 已安装 page (page 9 of the main tab control, down the side menu): one row for every line of
// the package list that the program owns, downloads and imports of every kind, then the lines
// parked in MountStash; each row tells the kind, the file (with its catalogue name when its list
// has been loaded), whether the game mounts it, and carries a 删除 button. A click on a row asks,
// then removes that pack's line and file.

#include "app/app_state.h"

namespace talvane {

inline constexpr int kInstalledPage = 9;

// Reads the rows again and shows them, or why they cannot be read, then has a worker check their
// packs (packs/pack_verify.h): a pack that is no whole zip archive then reads 已损坏 in place of
// its state. (UI thread.)
void FillInstalledPage(AppState& app);

// A click on row n (from 1): the question naming the pack, then the removal; a failure is told
// with its reason. The page and the pack lists' marks are read again after.
void InstalledRowClicked(AppState& app, int row);

// The caption of a row's kind (GBK): the kind's page caption, or "导入" for an imported zip.
std::string InstalledKindCaption(const InstalledPack& row);

}  // namespace talvane
