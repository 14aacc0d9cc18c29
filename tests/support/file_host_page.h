#pragma once
// Pieces of a file host's download page, as its HTML lays them out (UTF-8): a link block with the
// page script's two setCookie calls, the main download block around one, and the mirrors' blocks.

#include <string>

namespace talvane::testing {

// One link: "<a ATTRIBUTES href="LINK" onclick='setCookie("vid", …);setCookie("vid1", …);'>CLOSING</a>".
// Without both cookie values the onclick calls no setCookie.
inline std::string FileHostBlock(const std::string& attributes, const std::string& link, const std::string& vid,
                                 const std::string& vid1, const std::string& closing) {
  const std::string script = vid.empty() && vid1.empty()
                                 ? "onclick='go()'"
                                 : "onclick='setCookie(\"vid\", \"" + vid + "\", 1*60*60*1000);setCookie(\"vid1\", \"" +
                                       vid1 + "\", 1*60*60*1000);'";
  return "<a " + attributes + " href=\"" + link + "\" " + script + ">" + closing + "</a>\n";
}

// The main download block (table "downTb") holding one link.
inline std::string FileHostMainBlock(const std::string& link, const std::string& vid, const std::string& vid1) {
  return "<table id=\"downTb\">" +
         FileHostBlock("class=\"main\"", link, vid, vid1, "Click here to download ( Recommend )") + "</table>";
}

// A mirror's block: mirror 1, 2 or 3 ("aImg2", "aImg3", "aImg4"), closed by its own caption.
inline std::string FileHostMirrorBlock(int mirror, const std::string& link, const std::string& vid,
                                       const std::string& vid1) {
  static const char* const kCaptions[] = {"电信高速下载地址", "联通高速下载地址", "高速多线下载地址"};
  return FileHostBlock("class=\"Dother aImg" + std::to_string(mirror + 1) + "\"", link, vid, vid1,
                       kCaptions[mirror - 1]);
}

// The second page layout: the "downTb" block closed by "下載地址一".
inline std::string FileHostSecondLayout(const std::string& link, const std::string& vid, const std::string& vid1) {
  return "<div id=\"downTb\">" + FileHostBlock("class=\"x\"", link, vid, vid1, "下載地址一") + "</div>";
}

}  // namespace talvane::testing
