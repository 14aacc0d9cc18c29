/*
 * Fetches a URL's whole body as one string through whichever HTTP transport is current, giving an
 * empty string on failure.
 */
#include "platform/http_get.h"

#include "platform/http_transport.h"

namespace talvane {

std::string HttpGetBytes(std::string_view url) { return HttpGetBytes(url, std::stop_token()); }

std::string HttpGetBytes(std::string_view url, std::stop_token stop) {
  if (url.empty()) return {};
  HttpExchange exchange;
  exchange.url = std::string(url);
  exchange.stop = std::move(stop);
  if (exchange.url.find("://") == std::string::npos) exchange.url.insert(0, "http://");
  std::string body;
  const HttpOutcome outcome = CurrentHttpTransport().Perform(
      exchange, [&body](std::string_view chunk, const HttpBodyCount&) {
        body.append(chunk);
        return true;
      });
  // A cut-short exchange or a 4xx/5xx status returns empty, the same as an empty body.
  if (!outcome.complete || outcome.status >= 400) return {};
  return body;
}

}  // namespace talvane
