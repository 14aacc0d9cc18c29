#pragma once
// The URL and header-line helpers of the HTTP engine. URLs and lines are GBK texts; letter case is
// folded for ASCII letters only.

#include <string>
#include <string_view>

namespace talvane {

// The lower-cased host of an absolute URL; a URL without a scheme counts as plain HTTP. With
// `domainOnly` only the host's last two dot-separated labels remain; with `keepPort` a ":port"
// stays attached.
std::string UrlHost(std::string_view url, bool domainOnly = false, bool keepPort = false);

// The explicit port of the URL, else 443 for an "https" URL and 80 for any other.
int UrlPort(std::string_view url);

// The path with its query, beginning with "/" ("/" when the URL has nothing after its host).
std::string UrlPath(std::string_view url);

// The text after the first ":" of a header line, trimmed; empty when the line has no ":".
std::string HeaderValue(std::string_view line);

// The text without the half-width spaces and GBK full-width spaces (A1 A1) at either end.
std::string TrimSpaces(std::string_view text);

// The text with every half-width and full-width space removed, wherever it stands.
std::string RemoveSpaces(std::string_view text);

// Whether a host is a numeric address, IPv4 ("127.0.0.1") or IPv6 ("::1", without brackets), as
// the system's inet_pton reads them: a domain cookie never serves such a host by its suffix.
bool IsIpAddress(std::string_view host);

}  // namespace talvane
