/*
 * Cuts a file host's download page into the pack's address and the two cookie values of its
 * onclick script. The main download block, the text between id="downTb" and the "Click here to
 * download" label, is tried first. When it yields no link, the first mirror whose tag the page
 * holds is cut instead. Text that holds the second layout's marker is then cut once more. Each cut
 * reads the cookie values, then keeps only the text between href= and onclick, from which the
 * address is taken last.
 */
#include "net/download_page.h"

#include "net/url.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

// A mirror is tried only when the page holds `tag`; its block is the text between `opening` and
// `closing`.
struct Mirror {
  std::string_view tag;
  std::string_view opening;
  const std::string& closing;
};

// The two values the block's onclick script puts into its cookies: setCookie("vid", "…", …) first,
// setCookie("vid1", "…", …) second.
void ReadCookieValues(std::string_view block, DownloadPageCut& cut) {
  // The script runs from the first setCookie call to the tag's closing '>'. Its first remaining
  // "setCookie" is the second call, so vid is sought before it and vid1 after it.
  const std::string script = TextBetween(block, "onclick='setCookie(", ">");
  cut.vid = TextBetween(TextLeftOf(script, "setCookie"), "\"vid\", \"", "\", 1*60*60*1000");
  cut.vid1 = TextBetween(TextRightOf(script, "setCookie"), "\"vid1\", \"", "\", 1*60*60*1000");
}

std::string LinkPart(std::string_view block) { return TextBetween(block, "href=", "onclick"); }

}  // namespace

DownloadPageCut CutDownloadPage(std::string_view page) {
  DownloadPageCut cut;
  std::string w = TextBetween(page, "id=\"downTb\"", "Click here to download ( Recommend )");
  if (!w.empty()) ReadCookieValues(w, cut);
  w = LinkPart(w);

  if (w.empty()) {
    const Mirror mirrors[] = {
        {"aImg2", "class=\"Dother aImg2\"", GBK("电信高速下载地址")},
        {"aImg3", "class=\"Dother aImg3\"", GBK("联通高速下载地址")},
        {"aImg4", "class=\"Dother aImg4\"", GBK("高速多线下载地址")},
    };
    w = page;
    for (const Mirror& mirror : mirrors) {
      if (FindText(page, mirror.tag) == -1) continue;
      w = TextBetween(w, mirror.opening, mirror.closing);
      ReadCookieValues(w, cut);
      w = LinkPart(w);
      break;
    }
  }

  const std::string& secondLayout = GBK("下載地址一");
  if (FindText(w, secondLayout) != -1) {
    // Read after the others, these cookie values replace any read before, even when they come out
    // empty.
    w = TextBetween(w, "id=\"downTb\"", secondLayout);
    ReadCookieValues(w, cut);
    w = LinkPart(w);
  }

  cut.link = RemoveSpaces(JoinText("http://", TextBetween(w, "http://", "\"")));
  return cut;
}

}  // namespace talvane
