#pragma once
// A file host's download page as the pack download reads it: the real address of the pack, cut out
// of the page's download block (or a mirror's, or the second page layout's), and the two cookie
// values "vid" and "vid1" that the block's onclick script sets, which the host wants to see with
// the download.

#include <string>
#include <string_view>

namespace talvane {

struct DownloadPageCut {
  std::string link;  // "http://" and what follows it up to the next '"', blanks removed
  std::string vid;   // empty when the page gives none
  std::string vid1;
};

// The link and cookie values of a page text. A page without a link gives the bare "http://".
DownloadPageCut CutDownloadPage(std::string_view page);

}  // namespace talvane
