/*
 * Turns the demo content into the text of every page. The configuration is assembled as three
 * paragraph strings and handed to RenderBlogPost, while the stock list is written straight into a
 * blog-like page. The product-site pages are wrapped by SmallPage, and Link and SmallPage escape
 * the texts they are given with HtmlText. The file host page chooses its download links by the
 * pack's layout and puts fileUrl and the cookie script into its markup directly. Its cookie values
 * decide which links the site's download route will accept.
 */
#include "pages.h"

#include "blog_post.h"
#include "remote/catalogue.h"
#include "settings/version.h"
#include "site_paths.h"

namespace talvane::demo {
namespace {

// Every small page shares this shell. The title is escaped in both places it appears, while
// bodyHtml is inserted as finished HTML, so callers escape their own pieces.
std::string SmallPage(std::string_view title, std::string_view bodyHtml) {
  return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + HtmlText(title) +
         "</title>\n<style>body{font-family:sans-serif;background:#1b1d23;color:#e8e6e3;margin:1.5em}"
         "a{color:#7fb8ff}li{margin:.3em 0}.note{color:#9a9a9a}</style>\n</head>\n<body>\n<h2>" +
         HtmlText(title) + "</h2>\n" + std::string(bodyHtml) +
         "\n<p class=\"note\">Talvane 演示站：所有内容都在本机生成，不连接任何外部网站。</p>\n</body>\n</html>\n";
}

// Both the address and the text are escaped, so an & in a query string becomes &amp; inside href,
// which browsers read back as &.
std::string Link(std::string_view href, std::string_view text) {
  return "<a href=\"" + HtmlText(href) + "\">" + HtmlText(text) + "</a>";
}

// Builds a single-quoted onclick attribute that sets vid and vid1 for one hour (1*60*60*1000 ms)
// through the page's setCookie; the values go in unescaped.
std::string CookieScript(std::string_view vid, std::string_view vid1) {
  return "onclick='setCookie(\"vid\", \"" + std::string(vid) + "\", 1*60*60*1000);setCookie(\"vid1\", \"" +
         std::string(vid1) + "\", 1*60*60*1000)'";
}

// A mirror anchor of the file host's page. A mirror that the resolver must not take carries
// cookie values the host does not accept, so taking it shows as a refused download.
std::string MirrorAnchor(const DemoPack& pack, int mirror, bool accepted) {
  // Indexed by mirror, 0 to 2; RenderFileHostPage never passes a mirror above 2.
  static const char* const kTexts[] = {"电信高速下载地址", "联通高速下载地址", "高速多线下载地址"};
  const std::string vid = accepted ? pack.vid : "expired";
  const std::string vid1 = accepted ? pack.vid1 : "expired";
  // The class number is mirror + 2, so mirrors 0, 1 and 2 become aImg2, aImg3 and aImg4.
  return "<li><a class=\"Dother aImg" + std::to_string(mirror + 2) + "\" href=\"" + pack.fileUrl + "\" " +
         CookieScript(vid, vid1) + ">" + kTexts[mirror] + "</a></li>\n";
}

}  // namespace

std::vector<std::string> ConfigDocumentParagraphs(const DemoContent& c) {
  // The control paragraph puts the apply-button mode and the pack switch between fixed markers;
  // mode "1" and switch "on" would give "[nnnn]<-1-><<on>>[/nnnn]".
  const std::string control = "[nnnn]<-" + c.applyButtonMode + "-><<" + c.packSwitch + ">>[/nnnn]";

  std::string config = "[jjjj]\n";
  config += "<ym1>" + c.siteBase + "</y2>\n";
  config += "<ffts>" + c.customSkinNotice + "</ts>\n";
  config += "<ffxz>" + c.customSkinSwitch + "</xz>\n";
  config += "<wbb>" + c.latestVersionLabel + "</wb>\n";
  config += "<bb>" + c.latestVersion + "</b>\n";
  config += "<tsd>" + c.startupWarning + "</sd>\n";
  config += "<ggck>" + c.newsAddress + "</ggk>\n";
  // Each edition carries its own opening and closing text and is written on a line of its own.
  for (const DemoEdition& e : c.editions) config += e.opening + e.text + e.closing + "\n";
  // An extra-skins line names the hero key on both sides: key K with names "a-b" gives
  // "K==a-b||K".
  for (const DemoExtraSkins& x : c.extraSkins) config += x.heroKey + "==" + x.names + "||" + x.heroKey + "\n";
  config += "[/jjjj]";

  // The three paragraphs in document order: control block, configuration, catalogues.
  return {control, config, CatalogueDocument(c)};
}

std::string CatalogueDocument(const DemoContent& c) {
  std::string text = "[mmmm]\n";
  // Walks the kinds in kResourceKinds order and writes a section for every kind, so a kind with no
  // packs still appears, with count 0 and no records.
  for (const ResourceKind& kind : kResourceKinds) {
    int count = 0;
    std::string records;
    for (const DemoPack& p : c.packs) {
      if (p.sectionTag != kind.sectionTag) continue;
      ++count;
      const std::string n = std::to_string(p.number);
      const std::string name = kind.hasHeroKey ? p.heroKey + "[]" + p.name : p.name;
      // Pack 3 named N, belonging to hero K, in a kind with hero keys gives
      // "<3-K[]N----PREVIEW====PACK-3>", with the number at both ends.
      records += "<" + n + "-" + name + "----" + p.previewUrl + "====" + p.packUrl + "-" + n + ">\n";
    }
    // The count line comes before the records, which is why a kind's records are gathered first
    // and the section is written once they are counted.
    text += "[" + std::string(kind.sectionTag) + "-\n!-" + std::to_string(count) + "-!\n" + records + "-" +
            std::string(kind.sectionTag) + "]\n";
  }
  text += "[/mmmm]";
  return text;
}

std::string RenderConfigPage(const DemoContent& c) {
  return RenderBlogPost("Talvane 配置（演示）", ConfigDocumentParagraphs(c));
}

std::string RenderStockPage(const DemoContent& c) {
  // The list is the post's first paragraph: its lines, then "------" ending the list.
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>游戏原始列表 - "
      "演示博客</title>\n"
      "</head>\n<body>\n<h1>游戏原始列表</h1>\n<div class=\"txtcont\"><p>";
  // Each stock line is escaped as the blog editor would store it and ended by <br />; the "------"
  // line after them marks the end of the list.
  for (const std::string& line : c.stockLines) page += EscapeAsBlogEditor(line) + "<br />";
  page +=
      "------<br /></p>\n<p>以上为游戏自带的资源包列表，清除所有皮肤时写回 "
      "ClientZips.txt。</p></div>\n</body>\n</html>\n";
  return page;
}

std::string RenderFreeHeroScript(const DemoContent& c) {
  std::string keys, data;
  // Builds two object bodies side by side: keys maps each number to its hero key, and data maps
  // the key to its number and name; a comma goes before every entry after the first.
  for (const auto& [number, key] : c.freeHeroes) {
    if (!keys.empty()) keys += ",";
    keys += "\"" + number + "\":\"" + key + "\"";
    const RosterHero* hero = FindHero(c, key);
    if (!data.empty()) data += ",";
    // A key missing from the roster still gets an entry, named by the key itself.
    data += "\"" + key + "\":{\"id\":\"" + number + "\",\"name\":\"" + (hero ? hero->displayName : key) + "\"}";
  }
  return "/* 本周免费英雄（演示） */\nif(!window.LOLherojs)var LOLherojs={};\nLOLherojs.free={\"keys\":{" + keys +
         "},\"data\":{" + data + "},\"date\":\"demo\"};\n";
}

std::string RenderFileHostPage(const DemoContent& c, const DemoPack& pack) {
  const std::string head =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + HtmlText(pack.fileName) +
      " - 演示网盘</title>\n<script>function setCookie(n,v,ms){var d=new Date();d.setTime(d.getTime()+ms);"
      "document.cookie=n+'='+v+';expires='+d.toUTCString()+';path=/';}</script>\n</head>\n<body>\n<h1>演示网盘</h1>\n"
      "<p>文件名：" +
      HtmlText(pack.fileName) + "（" + HtmlText(pack.name) + "）</p>\n";
  const std::string foot = "<p>" + Link(c.base, "返回演示站") + "</p>\n</body>\n</html>\n";
  std::string body;
  // The layout decides how many links the page offers and which of them carry the pack's cookies.
  // Every link points at the same file, so only the download route's cookie check tells the good
  // link from the others.
  switch (pack.layout) {
    case PackLayout::Direct:
      body = "<p>" + Link(pack.fileUrl, "下载") + "</p>\n";
      break;
    case PackLayout::MainBlock:
      body = "<div id=\"downTb\" class=\"down\">\n<a class=\"btn\" href=\"" + pack.fileUrl + "\" " +
             CookieScript(pack.vid, pack.vid1) + ">Click here to download ( Recommend )</a>\n</div>\n";
      break;
    case PackLayout::Mirror1:
    case PackLayout::Mirror2:
    case PackLayout::Mirror3: {
      // Mirror1 lists mirrors 0–2, Mirror2 lists 1–2 and Mirror3 lists only 2; in each case only
      // the first mirror listed carries the pack's cookies.
      const int first = pack.layout == PackLayout::Mirror1 ? 0 : pack.layout == PackLayout::Mirror2 ? 1 : 2;
      body = "<p>推荐下载通道维护中，请使用镜像：</p>\n<ul class=\"mirrors\">\n";
      for (int m = first; m < 3; ++m) body += MirrorAnchor(pack, m, m == first);
      body += "</ul>\n";
      break;
    }
    case PackLayout::SecondLayout:
      // Both links point at the same file; only the first sets the cookies that the host accepts.
      body = "<div id=\"downTb\">\n<a href=\"" + pack.fileUrl + "\" " + CookieScript(pack.vid, pack.vid1) +
             ">下載地址一</a>\n<a href=\"" + pack.fileUrl + "\" " + CookieScript("expired", "expired") +
             ">下載地址二</a>\n</div>\n";
      break;
  }
  return head + body + foot;
}

std::string RenderRefusedDownloadPage() {
  return SmallPage("下载失败", "<p>下载链接已失效，请从下载页面重新下载。</p>");
}

std::string RenderSiteNewsPage(const DemoContent& c) {
  std::string list = "<ul>\n";
  list += "<li>演示站已启动：地址 " + HtmlText(c.base) + "</li>\n";
  list += "<li>最新版本：" + HtmlText(c.latestVersionLabel) + "</li>\n";
  list += "<li>每类资源各 " + std::to_string(kPacksPerKind) + " 个，可直接安装体验。</li>\n";
  list += "<li>" + Link(c.base + std::string(kItemShopPath), "道具城") + " · " +
          Link(c.base + std::string(kBoardPagePath) + "?s=", "留言板") + "</li>\n</ul>";
  return SmallPage("资讯", list);
}

std::string RenderBoardPage(const DemoContent&, std::string_view s) {
  std::string body =
      "<ul>\n<li><b>玩家甲</b>：地图皮肤很好看！</li>\n<li><b>玩家乙</b>：守卫眼皮肤什么时候更新？</li>\n"
      "<li><b>管理员</b>：演示留言板不保存新留言。</li>\n</ul>";
  // The search text is echoed back escaped; an empty s shows the board alone.
  if (!s.empty()) body += "\n<p>搜索：" + HtmlText(s) + "（没有结果）</p>";
  return SmallPage("留言板", body);
}

std::string RenderUpdatePage(const DemoContent& c) {
  return SmallPage("软件更新", "<p>当前发布的版本：" + HtmlText(c.latestVersionLabel) + "</p>\n<p>程序自身版本：" +
                                   std::string(kOwnVersion) + "</p>\n<p>演示站不提供安装包下载。</p>");
}

std::string RenderManualDownloadPage(const DemoContent& c, std::string_view id) {
  // The id is taken as a file name without its extension: d=abc looks for "abc.zip".
  const DemoPack* pack = FindPackByFile(c, std::string(id) + ".zip");
  if (!pack) return SmallPage("手动下载", "<p>没有编号为「" + HtmlText(id) + "」的资源。</p>");
  // The link goes to the pack path, whose route serves any pack it finds without asking for
  // cookies.
  return SmallPage("手动下载", "<p>" + HtmlText(pack->name) + "：" +
                                   Link(c.base + std::string(kPackPath) + pack->fileName, pack->fileName) +
                                   "</p>\n<p>下载后在程序中用“导入”安装。</p>");
}

std::string RenderNoticePage(const DemoContent& c) {
  return SmallPage(
      "公告", "<p>欢迎试用 Talvane 演示站。</p>\n<p>" + Link(c.base + std::string(kNewsPagePath), "更多资讯") + "</p>");
}

std::string RenderItemShopPage(const DemoContent& c) {
  std::string list = "<ul>\n";
  for (const RosterHero& h : c.heroes) {
    const std::vector<std::string> skins = AllSkinNames(c, h);
    // Index 0 is the default skin and is skipped, so at most skins 1 and 2 are listed per hero,
    // fewer when the hero has fewer skins.
    for (size_t i = 1; i < skins.size() && i < 3; ++i) {
      list += "<li>" + HtmlText(h.displayName) + " · " + HtmlText(skins[i]) + " — 演示价 0 点券</li>\n";
    }
  }
  list += "</ul>";
  return SmallPage("道具城", list);
}

std::string RenderIndexPage(const DemoContent& c) {
  auto at = [&](std::string_view path) { return c.base + std::string(path); };
  std::string list = "<ul>\n";
  list += "<li>" + Link(at(kConfigPagePath), "远程配置") + "</li>\n";
  list += "<li>" + Link(at(kStockPagePath), "游戏原始列表") + "</li>\n";
  list += "<li>" + Link(at(kNewsPagePath), "资讯") + " · " + Link(at(kBoardPagePath) + "?s=", "留言板") + " · " +
          Link(at(kUpdatePagePath), "更新") + " · " + Link(at(kNoticePagePath), "公告") + " · " +
          Link(at(kItemShopPath), "道具城") + " · " + Link(at(kFreeHeroScriptPath), "周免英雄脚本") + "</li>\n";
  list += "</ul>\n<h3>资源</h3>\n<ul>\n";
  for (const DemoPack& p : c.packs) {
    // The link text is the pack's layout name, so each file host layout can be reached from the
    // index.
    list += "<li>[" + p.sectionTag + " " + std::to_string(p.number) + "] " + HtmlText(p.name) + " — " +
            Link(p.packUrl, std::string(LayoutName(p.layout))) + " · " + Link(p.previewUrl, "预览") + "</li>\n";
  }
  list += "</ul>\n<h3>英雄</h3>\n<ul>\n";
  for (const RosterHero& h : c.heroes) {
    list += "<li>" + HtmlText(h.displayName) + " (" + HtmlText(h.key) + ")：";
    const std::vector<std::string> skins = AllSkinNames(c, h);
    // Picture numbers start at 0 here, matching the index n that the skin-picture route looks up
    // in AllSkinNames.
    for (size_t i = 0; i < skins.size(); ++i) {
      const std::string n = std::to_string(i);
      list += " " + Link(at(kSkinPicturePath) + h.key + "_" + n + ".jpg", skins[i]) + "/" +
              Link(at(kSkinPicturePath) + h.key + "_Splash_" + n + ".jpg", "大图");
    }
    list += "</li>\n";
  }
  list += "</ul>";
  return SmallPage("Talvane 演示站", list);
}

}  // namespace talvane::demo
