#pragma once
// The texts of every page the demo site serves, rendered from the demo's values. The remote
// configuration and the stock list are blog posts (blog_post.h); the rest are small pages of the
// product site, the free-heroes script and the file host's download pages.

#include <string>
#include <string_view>

#include "demo_content.h"

namespace talvane::demo {

// The remote configuration document as the publisher types it into the post, paragraph by
// paragraph: the control block, the configuration section, the catalogues.
std::vector<std::string> ConfigDocumentParagraphs(const DemoContent& content);

// The catalogue text "[mmmm]…[/mmmm]" (the third paragraph of the document).
std::string CatalogueDocument(const DemoContent& content);

std::string RenderConfigPage(const DemoContent& content);
std::string RenderStockPage(const DemoContent& content);

// "biz/hero/free.js": the script that assigns LOLherojs.free.
std::string RenderFreeHeroScript(const DemoContent& content);

// A file host's download page for a pack, in the pack's layout.
std::string RenderFileHostPage(const DemoContent& content, const DemoPack& pack);
// The file host's answer to a download without the page's cookies.
std::string RenderRefusedDownloadPage();

// The product site's pages.
std::string RenderSiteNewsPage(const DemoContent& content);                             // vip/zixun/z.php
std::string RenderBoardPage(const DemoContent& content, std::string_view s);            // vip/liuyan/aliuyan.php?s=
std::string RenderUpdatePage(const DemoContent& content);                               // html/gengxin.php
std::string RenderManualDownloadPage(const DemoContent& content, std::string_view id);  // vip/download.php?d=
std::string RenderNoticePage(const DemoContent& content);                               // the news window's page
std::string RenderItemShopPage(const DemoContent& content);
std::string RenderIndexPage(const DemoContent& content);

}  // namespace talvane::demo
