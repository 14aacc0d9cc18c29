#pragma once
// What only tests change about the HTTP transport: a fake in place of the system one, shorter
// waits, the certificate authorities trusted, and host names pinned to loopback addresses. Production code never
// includes this.

#include <chrono>
#include <string>
#include <string_view>

#include "platform/http_transport.h"

namespace talvane {

// Puts a transport in place of the system one; nullptr puts the system one back.
void UseHttpTransport(HttpTransport* transport);

// The waits of the system transport (those of HttpWaits, or of TALVANE_HTTP_WAITS, unless changed).
HttpWaits CurrentHttpWaits();
void SetHttpWaits(const HttpWaits& waits);

// The bundle of certificate authorities the system transport trusts (that of SSL_CERT_FILE unless
// changed; empty for the system's own), as a PEM file.
std::string CurrentCertificateAuthorities();
void SetCertificateAuthorities(std::string_view bundle);

// Addresses the system transport uses for host names in place of the resolver's answer, as a hosts
// file would ("shop.example.com" -> "127.0.0.1"); every port of the name goes there.
void PinHostAddress(std::string_view host, std::string_view address);
void ClearHostPins();

}  // namespace talvane
