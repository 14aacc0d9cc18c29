#pragma once
// Decoding of a response body sent with a content encoding (gzip or deflate), chunk by chunk as it
// arrives, with the count of encoded bytes each piece of output came from, so that progress can be
// measured against the Content-Length, which counts the encoded body.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace talvane {

class ContentDecoder {
 public:
  // Receives decoded bytes and how many encoded bytes have been used up to make them (counted
  // from the start of the body). Returning false stops the decoding.
  using Output = std::function<bool(std::string_view decoded, std::int64_t encodedUsed)>;

  // A decoder for a Content-Encoding value ("gzip", "x-gzip" or "deflate", letter case and
  // surrounding spaces ignored); null for any other value, which is passed on as it is.
  static std::unique_ptr<ContentDecoder> For(std::string_view contentEncoding);
  ~ContentDecoder();
  ContentDecoder(const ContentDecoder&) = delete;
  ContentDecoder& operator=(const ContentDecoder&) = delete;

  // Decodes the next encoded chunk. False when the data is not valid for the encoding or when
  // `output` refused; the decoder is then done.
  bool Feed(std::string_view encoded, const Output& output);
  // True once the encoded stream has reached its proper end.
  bool finished() const { return finished_; }

 private:
  enum class Kind { Gzip, Deflate };
  explicit ContentDecoder(Kind kind);
  bool Start(std::string_view firstBytes);
  bool Fail() {
    failed_ = true;
    return false;
  }

  struct Stream;
  Kind kind_;
  std::unique_ptr<Stream> stream_;
  std::string out_;
  std::int64_t used_ = 0;  // encoded bytes used before the chunk being fed
  bool started_ = false, finished_ = false, failed_ = false;
};

}  // namespace talvane
