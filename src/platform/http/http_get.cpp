/*
 * Fetches one whole body over the current HTTP transport, appending each chunk the sink receives
 * and capping it at the page body limit. A stop request ends it quietly. An error status or an
 * incomplete exchange is logged and returned as a failure, and they are checked in that order.
 */
#include "platform/http_get.h"

#include "platform/http_transport.h"
#include "platform/log.h"
#include "text/encoding.h"

namespace talvane {
namespace {

Failure Logged(std::string_view url, std::string reason) {
  LogLine("http: GET " + GbkToUtf8(LoggedUrl(url)) + ": " + reason);
  return Failure{std::move(reason)};
}

}  // namespace

Result<std::string> HttpGetBytes(std::string_view url) { return HttpGetBytes(url, std::stop_token()); }

Result<std::string> HttpGetBytes(std::string_view url, std::stop_token stop) {
  if (url.empty()) return Failure{"no address given"};
  HttpExchange exchange;
  exchange.url = std::string(url);
  exchange.stop = std::move(stop);
  exchange.bodyLimit = kPageBodyLimit;
  // An address without a scheme, such as "host/path", is requested as plain HTTP.
  if (exchange.url.find("://") == std::string::npos) exchange.url.insert(0, "http://");
  std::string body;
  const HttpOutcome outcome =
      CurrentHttpTransport().Perform(exchange, [&body](std::string_view chunk, const HttpBodyCount&) {
        body.append(chunk);
        return true;
      });
  // A stop asked for by the worker's owner is no failure of the network: it is not logged.
  if (exchange.stop.stop_requested()) return Failure{"stopped"};
  // A 404 fails here even when its whole body arrived.
  if (outcome.answered && outcome.status >= 400) {
    return Logged(exchange.url, "HTTP status " + std::to_string(outcome.status));
  }
  if (!outcome.complete) return Logged(exchange.url, IncompleteReason(outcome, static_cast<std::int64_t>(body.size())));
  return body;
}

}  // namespace talvane
