#pragma once
// Where the demo site serves each of the publisher's pages, relative to its base address
// ("http://127.0.0.1:PORT/"). The site, its tests and `talvane-cli demo settings` share them.

#include <string_view>

namespace talvane::demo {

inline constexpr std::string_view kConfigPagePath = "blog/config.html";  // the remote configuration
inline constexpr std::string_view kStockPagePath = "blog/stock.html";    // the stock package list
inline constexpr std::string_view kNewsPagePath = "vip/zixun/z.php";     // the home panel's page
inline constexpr std::string_view kBoardPagePath = "vip/liuyan/aliuyan.php";
inline constexpr std::string_view kUpdatePagePath = "html/gengxin.php";
inline constexpr std::string_view kManualDownloadPath = "vip/download.php";
inline constexpr std::string_view kNoticePagePath = "vip/gonggao.php";  // the news window's page
inline constexpr std::string_view kSkinPicturePath = "html/yxpic/";
inline constexpr std::string_view kPreviewPath = "preview/";  // preview/<tag>/<n>.jpg
inline constexpr std::string_view kFreeHeroScriptPath = "biz/hero/free.js";
inline constexpr std::string_view kItemShopPath = "shop/index.html";
inline constexpr std::string_view kPackPath = "packs/";               // packs/<file>, direct links
inline constexpr std::string_view kFileHostPath = "fs/";              // fs/<layout>/<page id>
inline constexpr std::string_view kFileHostDownloadPath = "fs/get/";  // fs/get/<file>, with cookies

// The marker of a file host's page address after which the manual download's id follows.
inline constexpr std::string_view kManualDownloadMarker = "369259501";

}  // namespace talvane::demo
