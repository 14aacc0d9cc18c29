#pragma once
// The demo site's routes: every page of the publisher, the product site and the file host that
// the program reads, pictures drawn on request, and the packs themselves.

#include <httplib.h>

#include <string>

#include "demo_content.h"

namespace talvane::demo {

// The smallest pack the site serves is above this many bytes; the program accepts a download of
// more than 50 whole KiB.
inline constexpr std::size_t kSmallestPackBytes = 56 * 1024;

// The zip archive of a pack: a text file naming the pack, and filler that brings it above 50 KiB.
std::string PackArchive(const DemoPack& pack);

// The pixel size of a kind's preview picture, the shape its list draws it in; {0, 0} for an
// unknown section tag.
struct PictureSize {
  int width, height;
};
PictureSize PreviewSize(std::string_view sectionTag);
inline constexpr PictureSize kThumbnailSize{70, 120};
inline constexpr PictureSize kSplashSize{824, 493};

// Adds every route of the site, serving `content` (which must outlive the server).
void AddDemoRoutes(httplib::Server& server, const DemoContent& content);

}  // namespace talvane::demo
