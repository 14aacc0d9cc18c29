#pragma once
// Folding the cookies a response set into a request's own cookie text.

#include <string>

namespace talvane {

// Updates `cookieText` ("a=1; b=2") with `receivedCookies` and returns the new cookie text. Both
// lose every half-width and full-width space, in place. A received cookie replaces an old one of
// the same name; one received with the value "deleted" removes that name; old cookies of other
// names follow the received ones; of repeated names among the old the first stays, and identical
// items appear once.
std::string MergeCookies(std::string& cookieText, std::string& receivedCookies);

}  // namespace talvane
