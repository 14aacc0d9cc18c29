/*
 * Registers every route of the demo site on an httplib server. HTML pages come from the renderers
 * in pages.h, skin and preview pictures come from DrawTile or HugePicture, and packs come from
 * PackArchive. Drawn pictures and packs are cached in one static MadeOnce, keyed by request path
 * or by "pack:" plus the file name, and shared by all routes and threads. Handlers read the
 * content through a pointer taken at registration, so the DemoContent passed to AddDemoRoutes must
 * outlive the server.
 */
#include "site.h"

#include <map>
#include <mutex>
#include <optional>
#include <regex>

#include "huge_picture.h"
#include "pages.h"
#include "remote/catalogue.h"
#include "site_paths.h"
#include "tile_picture.h"
#include "zip_writer.h"

namespace talvane::demo {
namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";

// Pictures and packs are made once and kept: the program and a browser ask for them again.
class MadeOnce {
 public:
  // The lock is released while make runs, so a slow picture does not block requests for other
  // keys. When two threads miss the same key, both make it; emplace keeps the first bytes stored,
  // and both callers get a copy of those.
  template <typename Make>
  std::string Get(const std::string& key, Make make) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (auto it = made_.find(key); it != made_.end()) return it->second;
    }
    std::string bytes = make();
    std::lock_guard<std::mutex> hold(lock_);
    return made_.emplace(key, std::move(bytes)).first->second;
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::string> made_;
};

// Falls back to the tag itself for a tag with no known kind.
std::string KindName(std::string_view sectionTag) {
  const ResourceKind* kind = ResourceKindByTag(sectionTag);
  return kind ? std::string(kind->name) : std::string(sectionTag);
}

// The value of one cookie in a request's Cookie header, or nothing.
std::optional<std::string> CookieValue(const httplib::Request& request, std::string_view name) {
  // A missing Cookie header gives an empty string, so nothing is found.
  const std::string header = request.get_header_value("Cookie");
  size_t start = 0;
  while (start < header.size()) {
    size_t end = header.find(';', start);
    if (end == std::string::npos) end = header.size();
    std::string_view pair(header.data() + start, end - start);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    if (const size_t eq = pair.find('='); eq != std::string_view::npos && pair.substr(0, eq) == name) {
      return std::string(pair.substr(eq + 1));
    }
    start = end + 1;
  }
  return std::nullopt;
}

void NotFound(httplib::Response& response) {
  response.status = 404;
  response.set_content(
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p>没有这个页面。</p></body></html>", kHtml);
}

}  // namespace

PictureSize PreviewSize(std::string_view sectionTag) {
  // Any other tag gets 0 × 0.
  if (sectionTag == "zzpf" || sectionTag == "yanp") return {264, 230};
  if (sectionTag == "ditu") return {410, 240};
  if (sectionTag == "jiem") return {810, 140};
  if (sectionTag == "qita") return {186, 186};
  return {0, 0};
}

std::string PackArchive(const DemoPack& pack) {
  const std::string text = "Talvane 演示资源包\r\n文件：" + pack.fileName + "\r\n名称：" + pack.name + "\r\n种类：" +
                           KindName(pack.sectionTag) + "\r\n编号：" + std::to_string(pack.number) +
                           (pack.heroKey.empty() ? "" : "\r\n英雄：" + pack.heroKey) + "\r\n";
  // Filler of varying bytes, a little longer for every record number.
  std::string filler(kSmallestPackBytes + static_cast<size_t>(pack.number) * 512, '\0');
  // Seeds from the pack number so that each pack's filler differs, then fills each byte from the
  // top eight bits of a linear congruential step; pack 3 gets kSmallestPackBytes + 1536 bytes.
  std::uint32_t x = 0x9E3779B9u ^ static_cast<std::uint32_t>(pack.number);
  for (char& c : filler) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  const std::string folder = "talvane-demo/";
  // The text entry is named after the pack file with its last four characters, ".zip", removed:
  // "p1.zip" gives "talvane-demo/p1.txt".
  return StoredZip(
      {{folder + pack.fileName.substr(0, pack.fileName.size() - 4) + ".txt", text}, {folder + "filler.bin", filler}});
}

void AddDemoRoutes(httplib::Server& server, const DemoContent& c) {
  // Static, so the cache lasts across every call and is shared by every server these routes are
  // added to.
  static MadeOnce made;
  const DemoContent* content = &c;
  // Each page route answers with the renderer's text as UTF-8 HTML, and the renderer may read the
  // request's query.
  auto page = [&server](std::string_view path, auto render) {
    server.Get("/" + std::string(path), [render](const httplib::Request& request, httplib::Response& response) {
      response.set_content(render(request), kHtml);
    });
  };

  page("", [content](const httplib::Request&) { return RenderIndexPage(*content); });
  page(kConfigPagePath, [content](const httplib::Request&) { return RenderConfigPage(*content); });
  page(kStockPagePath, [content](const httplib::Request&) { return RenderStockPage(*content); });
  page(kNewsPagePath, [content](const httplib::Request&) { return RenderSiteNewsPage(*content); });
  page(kBoardPagePath,
       [content](const httplib::Request& r) { return RenderBoardPage(*content, r.get_param_value("s")); });
  page(kUpdatePagePath, [content](const httplib::Request&) { return RenderUpdatePage(*content); });
  page(kManualDownloadPath,
       [content](const httplib::Request& r) { return RenderManualDownloadPage(*content, r.get_param_value("d")); });
  page(kNoticePagePath, [content](const httplib::Request&) { return RenderNoticePage(*content); });
  page(kItemShopPath, [content](const httplib::Request&) { return RenderItemShopPage(*content); });

  server.Get("/" + std::string(kFreeHeroScriptPath), [content](const httplib::Request&, httplib::Response& response) {
    response.set_content(RenderFreeHeroScript(*content), "application/javascript; charset=utf-8");
  });

  // Skin pictures: <key>_Splash_<n>.jpg and <key>_<n>.jpg for every skin of every hero.
  auto skinPicture = [content](const httplib::Request& request, httplib::Response& response, bool splash) {
    const RosterHero* hero = FindHero(*content, request.matches[1].str());
    // Capping the number at four digits keeps stoul from throwing on an overlong digit string; an
    // unknown hero key also gets 404.
    if (!hero || request.matches[2].str().size() > 4) return NotFound(response);
    const std::vector<std::string> skins = AllSkinNames(*content, *hero);
    const size_t n = std::stoul(request.matches[2].str());
    if (n >= skins.size()) return NotFound(response);
    // With huge pictures, the skin index picks the picture directly: skin 5 gets entry 5 % 4 = 1.
    if (content->hugePictures) return response.set_content(HugePicture(static_cast<int>(n)), "image/jpeg");
    const PictureSize size = splash ? kSplashSize : kThumbnailSize;
    std::vector<std::string> lines = {hero->displayName, skins[n]};
    if (splash) lines.push_back("皮肤 " + std::to_string(n + 1));
    // The cache key is the path, which includes key, number and "Splash", so the thumbnail and the
    // splash of one skin are cached apart; DrawTile gets key + skin name as its last argument.
    response.set_content(
        made.Get(request.path, [&] { return DrawTile(size.width, size.height, lines, hero->key + skins[n]); }),
        "image/jpeg");
  };
  const std::string yxpic = "/" + std::string(kSkinPicturePath);
  // httplib matches the whole path against each pattern, and keys are letters and digits only, so
  // "X_Splash_0.jpg" cannot fit the second pattern.
  server.Get(yxpic + R"(([A-Za-z0-9]+)_Splash_(\d+)\.jpg)",
             [skinPicture](const httplib::Request& q, httplib::Response& r) { skinPicture(q, r, true); });
  server.Get(yxpic + R"(([A-Za-z0-9]+)_(\d+)\.jpg)",
             [skinPicture](const httplib::Request& q, httplib::Response& r) { skinPicture(q, r, false); });

  server.Get("/" + std::string(kPreviewPath) + R"((\w+)/(\d+)\.jpg)", [content](const httplib::Request& request,
                                                                                httplib::Response& response) {
    const std::string tag = request.matches[1].str();
    const DemoPack* pack = nullptr;
    for (const DemoPack& p : content->packs) {
      // The number is compared as text, so "03" matches no pack; when several packs share a tag
      // and number, the last one wins.
      if (p.sectionTag == tag && std::to_string(p.number) == request.matches[2].str()) pack = &p;
    }
    if (!pack) return NotFound(response);
    // number − 1 gives pack 1 entry 0, the JPEG.
    if (content->hugePictures) return response.set_content(HugePicture(pack->number - 1), "image/jpeg");
    const PictureSize size = PreviewSize(tag);
    response.set_content(made.Get(request.path,
                                  [&] {
                                    return DrawTile(size.width, size.height,
                                                    {pack->name, KindName(tag) + " " + std::to_string(pack->number)},
                                                    pack->fileName);
                                  }),
                         "image/jpeg");
  });

  auto sendPack = [](const DemoPack& pack, httplib::Response& response) {
    response.set_header("Content-Disposition", "attachment; filename=\"" + pack.fileName + "\"");
    // Cached under "pack:" plus the file name, a key that no request path can equal, since paths
    // start with "/".
    response.set_content(made.Get("pack:" + pack.fileName, [&] { return PackArchive(pack); }), "application/zip");
  };

  // Direct links: only the packs whose catalogue record links the zip itself, and every pack for
  // the manual download page.
  server.Get("/" + std::string(kPackPath) + R"((\w+\.zip))",
             [content, sendPack](const httplib::Request& request, httplib::Response& response) {
               const DemoPack* pack = FindPackByFile(*content, request.matches[1].str());
               if (!pack) return NotFound(response);
               sendPack(*pack, response);
             });

  // The file host hands a pack out only with the two cookies its page sets.
  server.Get("/" + std::string(kFileHostDownloadPath) + R"((\w+\.zip))",
             [content, sendPack](const httplib::Request& request, httplib::Response& response) {
               const DemoPack* pack = FindPackByFile(*content, request.matches[1].str());
               // Direct packs are served only on the pack path, so this host route answers 404 for
               // them.
               if (!pack || pack->layout == PackLayout::Direct) return NotFound(response);
               // A missing cookie is an empty optional, which differs from any value, so it is
               // refused with 403 just as a wrong value is.
               if (CookieValue(request, "vid") != pack->vid || CookieValue(request, "vid1") != pack->vid1) {
                 response.status = 403;
                 response.set_content(RenderRefusedDownloadPage(), kHtml);
                 return;
               }
               sendPack(*pack, response);
             });

  server.Get("/" + std::string(kFileHostPath) + R"((\w+)/f)" + std::string(kManualDownloadMarker) + R"((\w+))",
             [content](const httplib::Request& request, httplib::Response& response) {
               const DemoPack* pack = FindPackByFile(*content, request.matches[2].str() + ".zip");
               // The first part of the path must name the pack's own layout, so a page address
               // works only with that layout.
               if (!pack || LayoutName(pack->layout) != request.matches[1].str()) return NotFound(response);
               response.set_content(RenderFileHostPage(*content, *pack), kHtml);
             });
}

}  // namespace talvane::demo
