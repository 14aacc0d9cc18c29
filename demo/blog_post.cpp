/*
 * Builds the demo blog's post page: RenderBlogPost wraps the title, escaped by HtmlText, and each
 * paragraph, escaped by EscapeAsBlogEditor, in fixed UTF-8 markup.
 */
#include "blog_post.h"

namespace talvane::demo {

std::string EscapeAsBlogEditor(std::string_view text) {
  std::string out;
  // True at the text's start and just after each '\n'; any other character clears it at the loop's
  // end. A '\r' also clears it and is dropped, so CR LF and LF both give one "<br />".
  bool lineStart = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '\r':
        break;
      case '\n':
        out += "<br />";
        break;
      case ' ': {
        // For "a  b" the first space stays a space (the next is a space, the previous is 'a') and
        // the second becomes "&nbsp;", giving "a &nbsp;b". A space just before the text's end or a
        // line break is "&nbsp;" too.
        const bool lineEnd = i + 1 == text.size() || text[i + 1] == '\n' || text[i + 1] == '\r';
        const bool afterSpace = i > 0 && text[i - 1] == ' ';
        out += (lineStart || lineEnd || afterSpace) ? "&nbsp;" : " ";
        break;
      }
      default:
        out += c;
    }
    lineStart = c == '\n';
  }
  return out;
}

std::string HtmlText(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      // Unlike the editor's escape, this one also escapes double quotes.
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string RenderBlogPost(std::string_view title, const std::vector<std::string>& paragraphs) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + HtmlText(title) +
      " - 演示博客</title>\n</head>\n<body style=\"font-family: sans-serif; max-width: 60em; margin: 2em auto\">\n"
      "<h1>" +
      HtmlText(title) + "</h1>\n<div class=\"post-meta\">发布者：演示发布者</div>\n<div class=\"txtcont\">";
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    page += "<p>" + EscapeAsBlogEditor(paragraphs[i]);
    // Only the last paragraph gets the two trailing breaks and no newline after it; with no
    // paragraphs the container stays empty.
    page += i + 1 == paragraphs.size() ? "<br /><br /></p>" : "</p>\n";
  }
  page += "</div>\n<div class=\"post-foot\">阅读(1024) 评论(0)</div>\n</body>\n</html>\n";
  return page;
}

}  // namespace talvane::demo
