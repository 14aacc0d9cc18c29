#pragma once
// A pack site on 127.0.0.1 that fails downloads the ways a network does, and the table of those
// faults: a refused connection, resets, a stall, error answers, encoded bodies whole and cut short,
// an endless redirect chain, a redirect from HTTPS to plain HTTP, and a certificate nobody vouches
// for. The download window's test and talvane-cli's test run the same table; each row says what
// the install must come to. Run it with short waits (kFaultWaits).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/http_transport.h"
#include "tests/support/compressed.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pack_bytes.h"
#include "tests/support/scripted_server.h"

namespace talvane::testing {

// Waits short enough for a table of stalls to end in seconds; as TALVANE_HTTP_WAITS spells them.
inline constexpr const char* kFaultWaitsText = "connect=2,stall=1,page=2,floor-wait=1.5,floor-rate=1000";
inline HttpWaits FaultWaits() {
  HttpWaits waits;
  waits.connect = std::chrono::milliseconds(2000);
  waits.stall = std::chrono::milliseconds(1000);
  waits.page = std::chrono::milliseconds(2000);
  waits.floorWait = std::chrono::milliseconds(1500);
  waits.floorRate = 1000;
  return waits;
}

// The short waits and the site's trusted certificate for the transport of this process, as long as
// this lives.
class ScopedFaultTransport {
 public:
  explicit ScopedFaultTransport(const std::string& trustedCertificate)
      : waits_(CurrentHttpWaits()), authorities_(CurrentCertificateAuthorities()) {
    SetHttpWaits(FaultWaits());
    SetCertificateAuthorities(trustedCertificate);
  }
  ~ScopedFaultTransport() {
    SetHttpWaits(waits_);
    SetCertificateAuthorities(authorities_);
  }
  ScopedFaultTransport(const ScopedFaultTransport&) = delete;
  ScopedFaultTransport& operator=(const ScopedFaultTransport&) = delete;

 private:
  HttpWaits waits_;
  std::string authorities_;
};

// What an install of a row's pack must come to.
enum class FaultEnd {
  Installed,  // the pack is downloaded, decoded where it was encoded, and mounted
  Failed,     // "资源下载失败,重启软件即可！"
  Rejected,   // "资源下载失败,请重启本软件！"
};

// The player's message for a row (UTF-8); empty for an install.
inline std::string FaultMessage(FaultEnd end) {
  if (end == FaultEnd::Failed) return "资源下载失败,重启软件即可！";
  if (end == FaultEnd::Rejected) return "资源下载失败,请重启本软件！";
  return {};
}

struct NetFault {
  const char* what;
  std::string url;  // the pack URL of the catalogue record
  FaultEnd end;
};

// A self-signed certificate for 127.0.0.1 (as subject and as IP address) with its key, written as
// PEM files into a folder.
struct SelfSignedCertificate {
  std::string certificateFile, keyFile;
  bool made = false;

  SelfSignedCertificate(const std::filesystem::path& folder, const std::string& name) {
    certificateFile = (folder / (name + ".crt")).string();
    keyFile = (folder / (name + ".key")).string();
    made = Make();
  }

 private:
  bool Make() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    if (!key || !cert) return false;
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(std::random_device{}() & 0x7FFFFFFF));
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    for (const auto& [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
      if (!extension) return false;
      X509_add_ext(cert.get(), extension, -1);
      X509_EXTENSION_free(extension);
    }
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return false;
    std::unique_ptr<FILE, decltype(&std::fclose)> certOut(std::fopen(certificateFile.c_str(), "w"), &std::fclose);
    std::unique_ptr<FILE, decltype(&std::fclose)> keyOut(std::fopen(keyFile.c_str(), "w"), &std::fclose);
    if (!certOut || !keyOut) return false;
    return PEM_write_X509(certOut.get(), cert.get()) == 1 &&
           PEM_write_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  }
};

class NetFaultSite {
 public:
  // The pack every answer that succeeds carries, decoded: a zip's signature and 60000 bytes of
  // sixteen letters in a fixed random order, which compress to about half, so that an encoded body
  // cut in two has already handed on part of the pack.
  static std::string Pack() {
    std::string bytes = ZipBytes(4);
    std::uint32_t state = 12345;
    while (bytes.size() < 60000) {
      state = state * 1664525u + 1013904223u;
      bytes += static_cast<char>('a' + (state >> 28));
    }
    return bytes;
  }

  // `folder` receives the certificates; the trusted one is what the program must be told to trust
  // (SetCertificateAuthorities, or SSL_CERT_FILE for a process).
  explicit NetFaultSite(const std::filesystem::path& folder)
      : trusted_(folder, "trusted"),
        stranger_(folder, "stranger"),
        scripted_([this](ScriptedServer::Answer& a) { Script(a); }) {
    closed_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Bound and never listening: the port answers every connection with a refusal, and no other
    // program can take it meanwhile.
    if (::bind(closed_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(closed_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      closedPort_ = ntohs(address.sin_port);
    }

    auto& routes = plain_.routes();
    for (const int status : {404, 500}) {
      const std::string code = std::to_string(status);
      routes.Get("/" + code + "-small.zip", [status](const httplib::Request&, httplib::Response& a) {
        a.status = status;
        a.set_content("<html>error</html>", "text/html");
      });
      // A body that would pass for the pack were the status not looked at.
      routes.Get("/" + code + "-large.zip", [status](const httplib::Request&, httplib::Response& a) {
        a.status = status;
        a.set_content(Pack(), "application/zip");
      });
    }
    routes.Get("/page-500", [](const httplib::Request&, httplib::Response& a) {
      a.status = 500;
      a.set_content("<html>error</html>", "text/html");
    });
    routes.Get(R"(/loop/(\d+)\.zip)", [this](const httplib::Request& q, httplib::Response& a) {
      a.set_redirect(plain_.url("/loop/" + std::to_string(std::stoll(q.matches[1].str()) + 1) + ".zip"), 301);
    });
    routes.Get(R"(/hop/(\d+)\.zip)", [this](const httplib::Request& q, httplib::Response& a) {
      const long long left = std::stoll(q.matches[1].str());
      if (left == 0) {
        a.set_content(Pack(), "application/zip");
        return;
      }
      a.set_redirect(plain_.url("/hop/" + std::to_string(left - 1) + ".zip"), 301);
    });
    routes.Get("/plain.zip", [this](const httplib::Request&, httplib::Response& a) {
      ++plainAsks_;
      a.set_content(Pack(), "application/zip");
    });
    plain_.Start();

    if (trusted_.made) {
      trustedServer_ = std::make_unique<httplib::SSLServer>(trusted_.certificateFile.c_str(), trusted_.keyFile.c_str());
      trustedServer_->Get(
          "/good.zip", [](const httplib::Request&, httplib::Response& a) { a.set_content(Pack(), "application/zip"); });
      trustedServer_->Get("/to-plain.zip", [this](const httplib::Request&, httplib::Response& a) {
        a.set_redirect(plain_.url("/plain.zip"), 302);
      });
      trustedPort_ = Serve(*trustedServer_, trustedThread_);
    }
    if (stranger_.made) {
      strangerServer_ =
          std::make_unique<httplib::SSLServer>(stranger_.certificateFile.c_str(), stranger_.keyFile.c_str());
      strangerServer_->Get("/good.zip", [this](const httplib::Request&, httplib::Response& a) {
        ++strangerAnswers_;
        a.set_content(Pack(), "application/zip");
      });
      strangerPort_ = Serve(*strangerServer_, strangerThread_);
    }
  }
  ~NetFaultSite() {
    scripted_.Stop();
    for (auto* server : {&trustedServer_, &strangerServer_}) {
      if (*server) (*server)->stop();
    }
    if (trustedThread_.joinable()) trustedThread_.join();
    if (strangerThread_.joinable()) strangerThread_.join();
    plain_.Stop();
    if (closed_ >= 0) ::close(closed_);
  }
  NetFaultSite(const NetFaultSite&) = delete;
  NetFaultSite& operator=(const NetFaultSite&) = delete;

  // Whether every server is up; a test asserts it first.
  bool ready() const {
    return closedPort_ && plain_.port() && scripted_.port() && trustedPort_ && strangerPort_ && trustedServer_ &&
           trustedServer_->is_valid() && strangerServer_ && strangerServer_->is_valid();
  }
  const std::string& trustedCertificate() const { return trusted_.certificateFile; }
  int plainAsks() const { return plainAsks_; }              // the HTTP end of the HTTPS redirect
  int strangerAnswers() const { return strangerAnswers_; }  // requests that got past the refused certificate

  std::vector<NetFault> Faults() const {
    const auto scripted = [this](const char* path) { return scripted_.url(path); };
    const auto https = [](int port, const char* path) { return "https://127.0.0.1:" + std::to_string(port) + path; };
    return {
        {"connection refused", "http://127.0.0.1:" + std::to_string(closedPort_) + "/pack.zip", FaultEnd::Failed},
        {"reset before the answer", scripted("/reset-at-once.zip"), FaultEnd::Failed},
        {"reset in the headers", scripted("/reset-headers.zip"), FaultEnd::Failed},
        {"reset midway through the body", scripted("/reset-body.zip"), FaultEnd::Failed},
        {"closed midway through the body", scripted("/closed-body.zip"), FaultEnd::Failed},
        // With neither a length nor chunks the close ends the body: the cut is seen only in the file.
        {"no length, closed after half the pack", scripted("/unframed-closed.zip"), FaultEnd::Rejected},
        {"chunked, closed before the last chunk", scripted("/chunked-closed.zip"), FaultEnd::Failed},
        {"chunked, whole", scripted("/chunked-whole.zip"), FaultEnd::Installed},
        {"a stall past the wait", scripted("/stall.zip"), FaultEnd::Failed},
        {"404, small", plain_.url("/404-small.zip"), FaultEnd::Failed},
        {"404, a pack's worth", plain_.url("/404-large.zip"), FaultEnd::Failed},
        {"500, small", plain_.url("/500-small.zip"), FaultEnd::Failed},
        {"500, a pack's worth", plain_.url("/500-large.zip"), FaultEnd::Failed},
        {"gzip, whole", scripted("/gzip-whole.zip"), FaultEnd::Installed},
        {"gzip, stream cut short within a whole answer", scripted("/gzip-cut.zip"), FaultEnd::Failed},
        {"gzip, connection closed before the length", scripted("/gzip-closed.zip"), FaultEnd::Failed},
        {"deflate (zlib), whole", scripted("/deflate-whole.zip"), FaultEnd::Installed},
        {"deflate (raw), whole", scripted("/raw-deflate-whole.zip"), FaultEnd::Installed},
        {"deflate, stream cut short within a whole answer", scripted("/deflate-cut.zip"), FaultEnd::Failed},
        {"deflate, corrupt", scripted("/deflate-corrupt.zip"), FaultEnd::Failed},
        {"an endless 301 chain", plain_.url("/loop/1.zip"), FaultEnd::Failed},
        {"three 301 hops to the pack", plain_.url("/hop/3.zip"), FaultEnd::Installed},
        {"HTTPS with a trusted certificate", https(trustedPort_, "/good.zip"), FaultEnd::Installed},
        {"HTTPS redirecting to plain HTTP", https(trustedPort_, "/to-plain.zip"), FaultEnd::Failed},
        {"HTTPS with a self-signed certificate nobody trusts", https(strangerPort_, "/good.zip"), FaultEnd::Failed},
        // A pack URL without ".zip" is a file host's page, fetched before the download.
        {"a file host's page, connection refused", "http://127.0.0.1:" + std::to_string(closedPort_) + "/page",
         FaultEnd::Failed},
        {"a file host's page reset midway", scripted("/page-reset"), FaultEnd::Failed},
        {"a file host's page that stalls", scripted("/page-stall"), FaultEnd::Failed},
        {"a file host's page answering 500", plain_.url("/page-500"), FaultEnd::Failed},
    };
  }

 private:
  static int Serve(httplib::SSLServer& server, std::thread& thread) {
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return 0;
    thread = std::thread([&server] { server.listen_after_bind(); });
    for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return port;
  }

  static std::string Head(std::size_t length, const std::string& encoding = {}) {
    std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " + std::to_string(length) + "\r\n";
    if (!encoding.empty()) head += "Content-Encoding: " + encoding + "\r\n";
    return head + "\r\n";
  }

  void Script(ScriptedServer::Answer& a) {
    const std::string path = a.path();
    const std::string pack = Pack();
    if (path == "/reset-at-once.zip") {
      a.Reset();
    } else if (path == "/chunked-whole.zip" || path == "/chunked-closed.zip") {
      a.Send("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nTransfer-Encoding: chunked\r\n\r\n");
      for (size_t at = 0; at < pack.size(); at += 10000) {
        const std::string piece = pack.substr(at, 10000);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        a.Send(size + piece + "\r\n");
      }
      if (path == "/chunked-whole.zip") a.Send("0\r\n\r\n");
    } else if (path == "/unframed-closed.zip") {
      a.Send("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nConnection: close\r\n\r\n" +
             pack.substr(0, pack.size() / 2));
    } else if (path == "/reset-headers.zip") {
      a.Send("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Len");
      a.Pause(std::chrono::milliseconds(100));
      a.Reset();
    } else if (path == "/reset-body.zip" || path == "/closed-body.zip") {
      a.Send(Head(pack.size()) + pack.substr(0, pack.size() / 2));
      a.Pause(std::chrono::milliseconds(100));
      if (path == "/reset-body.zip") a.Reset();
    } else if (path == "/stall.zip") {
      a.Send(Head(pack.size()) + pack.substr(0, 20000));
      a.Pause(std::chrono::seconds(60));  // until the site stops, long after any wait
    } else if (path == "/gzip-whole.zip" || path == "/gzip-cut.zip" || path == "/gzip-closed.zip") {
      const std::string body = Compressed(pack, 15 + 16);
      if (path == "/gzip-whole.zip") a.Send(Head(body.size(), "gzip") + body);
      // The answer is whole as its length says; the stream inside it is not.
      if (path == "/gzip-cut.zip") a.Send(Head(body.size() / 2, "gzip") + body.substr(0, body.size() / 2));
      if (path == "/gzip-closed.zip") a.Send(Head(body.size(), "gzip") + body.substr(0, body.size() / 2));
    } else if (path == "/deflate-whole.zip" || path == "/deflate-cut.zip") {
      const std::string body = Compressed(pack, 15);
      const std::string sent = path == "/deflate-whole.zip" ? body : body.substr(0, body.size() / 2);
      a.Send(Head(sent.size(), "deflate") + sent);
    } else if (path == "/raw-deflate-whole.zip") {
      const std::string body = Compressed(pack, -15);
      a.Send(Head(body.size(), "deflate") + body);
    } else if (path == "/deflate-corrupt.zip") {
      std::string body = Compressed(pack, 15);
      for (size_t i = 2; i < body.size(); i += 7) body[i] = static_cast<char>(body[i] ^ 0x5A);
      a.Send(Head(body.size(), "deflate") + body);
    } else if (path == "/page-reset" || path == "/page-stall") {
      a.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5000\r\n\r\n<html><body>");
      if (path == "/page-stall") {
        a.Pause(std::chrono::seconds(60));
      } else {
        a.Pause(std::chrono::milliseconds(100));
        a.Reset();
      }
    } else {
      a.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }
  }

  SelfSignedCertificate trusted_, stranger_;
  int closed_ = -1;
  int closedPort_ = 0;
  LoopbackServer plain_;
  ScriptedServer scripted_;
  std::unique_ptr<httplib::SSLServer> trustedServer_, strangerServer_;
  std::thread trustedThread_, strangerThread_;
  int trustedPort_ = 0, strangerPort_ = 0;
  std::atomic<int> plainAsks_{0}, strangerAnswers_{0};
};

}  // namespace talvane::testing
