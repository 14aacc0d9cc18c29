// What every exchange is checked for before a transport carries it: no text from outside may
// bring a byte into the request that would end the request line or a header line and begin
// another. The check stands before the transport, so that it holds whatever carries the bytes.

#include <cstdio>

#include "platform/http_transport.h"

namespace talvane {
namespace {

bool IsControl(unsigned char b) { return b < 0x20 || b == 0x7F; }
bool EndsALine(unsigned char b) { return b == '\r' || b == '\n' || b == '\0'; }

std::string Refusal(std::string_view what, std::string_view text, bool (*offends)(unsigned char),
                    std::string_view consequence) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (!offends(b)) continue;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", b);
    std::string reason(what);
    reason += " holds a control character (byte ";
    reason += byte;
    reason += " at position " + std::to_string(i + 1) + "); ";
    reason += consequence;
    return reason;
  }
  return {};
}

// How a header line is named in a refusal: by its name when that is plain, else by its place.
std::string HeaderLineName(std::string_view line, size_t index) {
  const std::string_view name = line.substr(0, line.find(':'));
  const bool plain = !name.empty() && name.size() <= 64 && name.size() < line.size() &&
                     name.find_first_of(" \t") == std::string_view::npos && AddressRefusal("", name).empty();
  if (plain) return "the header line \"" + std::string(name) + "\"";
  return "header line " + std::to_string(index + 1);
}

}  // namespace

std::string AddressRefusal(std::string_view what, std::string_view address) {
  return Refusal(what, address, IsControl, "it is not requested");
}

std::string HeaderValueRefusal(std::string_view what, std::string_view value) {
  return Refusal(what, value, EndsALine, "nothing is requested");
}

std::string ExchangeRefusal(const HttpExchange& exchange) {
  if (std::string why = AddressRefusal("the address", exchange.url); !why.empty()) return why;
  if (std::string why = AddressRefusal("the verb", exchange.verb); !why.empty()) return why;
  if (std::string why = HeaderValueRefusal("the agent", exchange.agent); !why.empty()) return why;
  for (size_t i = 0; i < exchange.headerLines.size(); ++i) {
    const std::string& line = exchange.headerLines[i];
    if (HeaderValueRefusal("", line).empty()) continue;
    return HeaderValueRefusal(HeaderLineName(line, i), line);
  }
  return AddressRefusal("the proxy address", exchange.proxyAddress);
}

HttpOutcome HttpTransport::Perform(const HttpExchange& exchange, const HttpBodySink& sink) {
  HttpOutcome refused;
  refused.error = ExchangeRefusal(exchange);
  if (refused.error.empty()) return Carry(exchange, sink);
  refused.unsent = true;
  return refused;
}

}  // namespace talvane
