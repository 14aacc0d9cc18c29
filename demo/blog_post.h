#pragma once
// A post on the publisher's blog, as the blog's editor turns what the publisher typed into HTML:
// "<" and ">" become "&lt;" and "&gt;", "&" becomes "&amp;", a line break becomes "<br />", and a
// space that a browser would swallow (at a line's start or end, or after another space) becomes
// "&nbsp;". Paragraphs become <p> elements inside the post's text container, class "txtcont".

#include <string>
#include <string_view>
#include <vector>

namespace talvane::demo {

// One paragraph's text ("\n" between its lines) as the editor writes it.
std::string EscapeAsBlogEditor(std::string_view text);

// An HTML-escaped text for the site's own markup (titles, list entries).
std::string HtmlText(std::string_view text);

// The whole page of a post in UTF-8: a header, the text container with the paragraphs, and the
// editor's two trailing line breaks closing the last paragraph.
std::string RenderBlogPost(std::string_view title, const std::vector<std::string>& paragraphs);

}  // namespace talvane::demo
