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

Result<std::string> HttpGetBytes(std::string_view url) {
  if (url.empty()) return Failure{"no address given"};
  HttpExchange exchange;
  exchange.url = std::string(url);
  if (exchange.url.find("://") == std::string::npos) exchange.url.insert(0, "http://");
  std::string body;
  const HttpOutcome outcome = CurrentHttpTransport().Perform(
      exchange, [&body](std::string_view chunk, const HttpBodyCount&) {
        body.append(chunk);
        return true;
      });
  if (outcome.answered && outcome.status >= 400) {
    return Logged(exchange.url, "HTTP status " + std::to_string(outcome.status));
  }
  if (!outcome.complete) return Logged(exchange.url, IncompleteReason(outcome, static_cast<std::int64_t>(body.size())));
  return body;
}

}  // namespace talvane
