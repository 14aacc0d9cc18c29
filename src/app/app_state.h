#pragma once
// The one program-wide record, built at program entry and released when it returns, after the
// shutdown has joined the workers. Every handler reads and writes it directly.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/shared_text.h"
#include "app/workers.h"
#include "game/game_root.h"
#include "heroes/hero_table.h"
#include "packs/installed_packs.h"
#include "packs/pack_install.h"
#include "packs/pack_list.h"
#include "platform/processes.h"
#include "platform/single_instance.h"
#include "platform/toolkit.h"
#include "remote/catalogue.h"
#include "remote/remote_config.h"
#include "settings/settings.h"

namespace talvane {

struct DownloadWindowState;

// What the program asks of the system, gathered so that a test can stand in for each.
struct AppServices {
  Toolkit* ui = nullptr;
  HttpGetFunction httpGet;
  // The GET of the configuration page, telling why it failed; where it is missing, httpGet serves,
  // and its empty answer counts as a failure.
  PageFetchFunction fetchPage;
  // The same GET for a worker, ended early by its stop token; where it is missing, httpGet serves.
  PreviewFetch httpGetOnWorker;
  // The session-wide claim of the window program (platform/single_instance.h); where it is missing,
  // or the system keeps no such name, the process list tells a second copy.
  std::function<InstanceClaim()> claimInstance;
  std::function<std::vector<ProcessRecord>()> listProcesses;
  // The user the program runs as (ProcessRecord::owner): only that user's processes are its own.
  std::string currentUser;
  // The game folder's discovery, with what it passed over and why.
  std::function<GameRootFound(std::string_view programDir)> findGameRoot;
  std::function<bool(std::string_view address)> openInBrowser;
  std::function<bool(std::string_view programPath)> openWithShell;
  // Ends the process at once with this exit code (returns only where a test stands in for it).
  std::function<void(int code)> endProcess;
  // The game watcher's search for the match client, ended early by its stop token; where it is
  // missing, FindMatchClient serves.
  std::function<std::int64_t(std::stop_token stop)> findMatchClient;

  PageFetchFunction PageFetch() const {
    if (fetchPage) return fetchPage;
    return [get = httpGet](const std::string& url) -> Result<std::string> {
      if (!get) return Failure{"no page can be fetched"};
      return get(url);
    };
  }

  // The GET a worker makes: httpGetOnWorker, else httpGet (which sees no stop).
  PictureFetch FetchOnWorker() const {
    if (httpGetOnWorker) return httpGetOnWorker;
    return
        [get = httpGet](std::string_view url, std::stop_token) { return get ? get(std::string(url)) : std::string(); };
  }
};

// The program's OK boxes for the parts that need only those (the hero table's damaged-file note).
class ToolkitMessageBoxes : public MessageBoxes {
 public:
  ToolkitMessageBoxes(Toolkit& ui, ControlId owner) : ui_(ui), owner_(owner) {}
  void ShowOk(std::string_view text, std::string_view title) override {
    ui_.ShowMessage(text, title, MessageBoxKind::Ok, owner_);
  }

 private:
  Toolkit& ui_;
  ControlId owner_;
};

// Keeps the OK boxes asked for, to be shown later on the UI thread.
class DeferredMessageBoxes : public MessageBoxes {
 public:
  void ShowOk(std::string_view text, std::string_view title) override { shown.emplace_back(text, title); }
  std::vector<std::pair<std::string, std::string>> shown;
};

// The controls of MainWindow that the program touches.
struct MainWindowControls {
  ControlId window = kNoControl;
  ControlId background = kNoControl;           // 程序底图图片框
  ControlId menuButton = kNoControl;           // 菜单按钮
  ControlId minimizeButton = kNoControl;       // 最小化按钮
  ControlId closeButton = kNoControl;          // 退出按钮
  ControlId importButton = kNoControl;         // 超级按钮EX2
  ControlId tab = kNoControl;                  // 英雄框架选择夹
  ControlId marker = kNoControl;               // 选择夹热点
  ControlId heroGrid = kNoControl;             // 英雄图标框
  ControlId skinPanel = kNoControl;            // 英雄皮肤底部框架
  ControlId applyButton = kNoControl;          // 应用皮肤按钮
  ControlId collapseButton = kNoControl;       // 英雄皮肤框架收缩按钮
  ControlId launchButton = kNoControl;         // 启动游戏按钮
  ControlId freeHeroList = kNoControl;         // 周免英雄图标框
  ControlId editionLabel = kNoControl;         // 用户名欢迎词标签1
  std::array<ControlId, 7> categoryButtons{};  // 英雄类型按钮1 to 英雄类型按钮7
  ControlId searchBox = kNoControl;            // 搜索英雄编辑框
  ControlId searchButton = kNoControl;         // 搜索按钮
  ControlId searchNote = kNoControl;           // over the grid: a search that found nothing
  ControlId clearSkinsButton = kNoControl;     // 清除所有皮肤
  ControlId logo = kNoControl;                 // 顶部logo
  ControlId shield = kNoControl;               // 屏蔽标签
  ControlId skinPreview = kNoControl;          // 英雄皮肤大图预览框
  ControlId heroNameLabel = kNoControl;        // 英雄名字标签
  ControlId skinNameLabel = kNoControl;        // 皮肤名标签
  ControlId skinList = kNoControl;             // 英雄皮肤图标框
  std::array<ControlId, 5> packLists{};        // in the order of kResourceKinds
  std::array<ControlId, 5> packLabels{};       // the loading indicators, "加载N%"
  ControlId installedHeading = kNoControl;     // 已安装标题标签, over the list of page 9
  ControlId installedList = kNoControl;        // 已安装列表
  ControlId watchTimer = kNoControl;           // 时钟1
  ControlId flashTimer = kNoControl;           // 闪烁按钮时钟
  ControlId expandTimer = kNoControl;          // 英雄皮肤列表展开
  ControlId collapseTimer = kNoControl;        // 英雄皮肤列表收起
};

// The hero whose skin panel is open (or was last open).
struct CurrentHeroRecord {
  int record = 0;  // in the hero table; 0 before the first opening
  std::string key;
  std::string displayName;
  int gridPosition = 0;  // the grid item that was clicked
};

struct AppState {
  AppServices services;
  Settings settings;
  std::string ProgramDir;
  std::string executableName;  // the program's own executable file name, without folder

  SharedText GameRoot;
  RemoteConfig config;         // read-only after start-up
  SharedText ApplyButtonMode;  // set once by StartupTask
  SharedText PackSwitch;       // set once by StartupTask

  ControlId HeroIconList = kNoControl, FreeHeroIconList = kNoControl, SkinIconList = kNoControl,
            SkinMarkList = kNoControl;
  std::array<ControlId, 5> PackIconList{};

  // The hero grid: the record behind each item (item n is entry n), whether the view carries the
  // badge element, and the badge's picture in HeroIconList.
  std::vector<int> HeroGridRecords;
  bool HeroGridShowsBadges = false;
  int HeroBadgeImage = -1;
  CurrentHeroRecord CurrentHero;
  std::vector<std::string> SkinNameList;  // skin n is entry n
  int PickedSkin = 0;                     // the skin last clicked since the panel opened; 0 for none
  // The skin panel's pictures come from a worker. Each list built, and each closing of the panel,
  // begins a new round; a picture handed over for an older round is dropped. The preview shows the
  // splash of ShownSplash when SplashShown, else the placeholder while SkinPicturesPending (the
  // round's worker may still bring it), else nothing. (UI thread only.)
  int SkinPanelRound = 0;
  WorkerId SkinPictureWorker = kNoWorker;
  int ShownSplash = 0;
  bool SplashShown = false;
  bool SkinPicturesPending = false;
  bool ClearingSkins = false;  // 清除所有皮肤's worker runs
  std::array<bool, 5> PackListLoaded{};
  // The 已安装 page: its rows as last read (row n is entry n-1), and the pictures of its list.
  // (UI thread only.)
  std::vector<InstalledPack> InstalledRows;
  ControlId InstalledIconList = kNoControl;
  std::array<SharedText, 5> CatalogueSection;
  DownloadJob job;  // the latest pack install; written on the UI thread when a pack is clicked
  std::shared_ptr<DownloadWindowState> downloadWindow;  // while the download window is open

  std::string BoardAddress;  // what BoardPanel loads
  int GameSeenCount = 0;     // the watcher's tick alone uses it, one tick at a time
  // A watcher's tick runs on its worker (set by the timer tick that starts it, cleared by the
  // worker as its last act).
  std::atomic<bool> watchTickRunning{false};
  ControlId MainMenu = kNoControl;
  int collapseFrame = 1;  // the collapse button's picture, 1 to 3

  MainWindowControls main;
  ControlId HomePanel = kNoControl, HomeBrowser = kNoControl;
  ControlId BoardPanel = kNoControl, BoardBrowser = kNoControl;
  ControlId NewsWindow = kNoControl, NewsBrowser = kNoControl;
  std::string NewsAddress;  // the copy of NewsText that NewsWindow shows

  HeroTable heroes;  // cc.edb, opened at start and closed at the end
  // The table's opening, when the program entry began it early on a worker (its key derivation is
  // slow): the OK boxes it would have shown, to be shown when start-up reaches the table.
  // Its destruction waits for an opening still under way, before the table itself goes.
  std::future<std::vector<std::pair<std::string, std::string>>> heroTableOpening;

  bool shutDown = false;  // ShutdownSequence has run (UI thread only)
  // The start has set up its game folder (ModFolder made, StartupTask started): a later change of
  // folder withdraws from the old one and sets the new one up itself (UI thread only).
  bool gameFolderSetUp = false;
  bool HeroGridFilled = false;  // the start's first fill of the hero grid has run
  // The workers that had not ended by the shutdown's deadline; they may still use the state.
  std::vector<std::string> workersLeftRunning;

  // Last, so that it goes first: its destruction joins every worker while the state they use is
  // still whole.
  Workers workers;

  Toolkit& ui() const { return *services.ui; }
};

}  // namespace talvane
