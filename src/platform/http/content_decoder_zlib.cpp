#include <zlib.h>

#include <cctype>

#include "platform/http/content_decoder.h"

namespace talvane {

struct ContentDecoder::Stream {
  z_stream z{};
  bool open = false;
  ~Stream() {
    if (open) inflateEnd(&z);
  }
};

namespace {

std::string LowerTrimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// "deflate" is meant to be the zlib format, yet some servers send the bare deflate data: a zlib
// stream starts with a header whose first byte names the deflate method and whose two bytes are a
// multiple of 31.
bool LooksLikeZlibHeader(std::string_view bytes) {
  if (bytes.size() < 2) return true;
  const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
  return (b0 & 0x0F) == Z_DEFLATED && (b0 * 256 + b1) % 31 == 0;
}

constexpr std::size_t kOutputPiece = 65536;

}  // namespace

std::unique_ptr<ContentDecoder> ContentDecoder::For(std::string_view contentEncoding) {
  const std::string name = LowerTrimmed(contentEncoding);
  if (name == "gzip" || name == "x-gzip") return std::unique_ptr<ContentDecoder>(new ContentDecoder(Kind::Gzip));
  if (name == "deflate") return std::unique_ptr<ContentDecoder>(new ContentDecoder(Kind::Deflate));
  return nullptr;
}

ContentDecoder::ContentDecoder(Kind kind) : kind_(kind), stream_(std::make_unique<Stream>()) {}
ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::Start(std::string_view firstBytes) {
  int windowBits = 15 + 16;  // gzip
  if (kind_ == Kind::Deflate) windowBits = LooksLikeZlibHeader(firstBytes) ? 15 : -15;
  if (inflateInit2(&stream_->z, windowBits) != Z_OK) return false;
  stream_->open = true;
  out_.resize(kOutputPiece);
  return true;
}

bool ContentDecoder::Feed(std::string_view encoded, const Output& output) {
  if (failed_) return false;
  if (encoded.empty()) return true;
  if (finished_) {
    // Bytes after the end of the stream belong to nothing; they are counted and dropped.
    used_ += static_cast<std::int64_t>(encoded.size());
    return true;
  }
  if (!started_) {
    started_ = true;
    if (!Start(encoded)) return Fail();
  }
  z_stream& z = stream_->z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(encoded.data()));
  z.avail_in = static_cast<uInt>(encoded.size());
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(out_.data());
    z.avail_out = static_cast<uInt>(out_.size());
    const int result = inflate(&z, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return Fail();
    const std::size_t produced = out_.size() - z.avail_out;
    const std::int64_t usedNow = used_ + static_cast<std::int64_t>(encoded.size() - z.avail_in);
    if (produced > 0 && !output(std::string_view(out_.data(), produced), usedNow)) return Fail();
    if (result == Z_STREAM_END) {
      finished_ = true;
      used_ += static_cast<std::int64_t>(encoded.size());
      return true;
    }
    // Done with this chunk once all of it is taken and the output had room to spare.
    if (z.avail_in == 0 && z.avail_out > 0) break;
    if (result == Z_BUF_ERROR && produced == 0) break;
  }
  used_ += static_cast<std::int64_t>(encoded.size());
  return true;
}

}  // namespace talvane
