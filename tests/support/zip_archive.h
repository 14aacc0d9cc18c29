#pragma once
// Real zip archives for the pack checks: entries stored or deflated (raw deflate through zlib),
// each with its CRC-32, local headers, the directory and its end record, as packers write them.
// The offsets of each entry's bytes are kept, so a test can damage exactly one entry.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace talvane::testing {

struct ZipFileEntry {
  std::string name;
  std::string data;
  bool deflated = false;
};

struct ZipArchive {
  std::string bytes;
  std::vector<std::size_t> dataOffsets;  // where each entry's (stored or deflated) bytes begin
};

inline ZipArchive MakeZipArchive(const std::vector<ZipFileEntry>& entries) {
  const auto put16 = [](std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  const auto put32 = [&](std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
  };
  ZipArchive zip;
  std::string central;
  for (const ZipFileEntry& e : entries) {
    std::string packed = e.data;
    if (e.deflated) {
      z_stream stream{};
      deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
      packed.assign(deflateBound(&stream, static_cast<uLong>(e.data.size())), '\0');
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(e.data.data()));
      stream.avail_in = static_cast<uInt>(e.data.size());
      stream.next_out = reinterpret_cast<Bytef*>(packed.data());
      stream.avail_out = static_cast<uInt>(packed.size());
      deflate(&stream, Z_FINISH);
      packed.resize(stream.total_out);
      deflateEnd(&stream);
    }
    const auto crc = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    const auto offset = static_cast<std::uint32_t>(zip.bytes.size());
    const auto header = [&](std::string& out, bool local) {
      put32(out, local ? 0x04034b50 : 0x02014b50);
      if (!local) put16(out, 20);  // made by
      put16(out, 20);              // version needed
      put16(out, 0);               // flags
      put16(out, e.deflated ? 8 : 0);
      put16(out, 0);     // time
      put16(out, 0x21);  // date: 1980-01-01
      put32(out, crc);
      put32(out, static_cast<std::uint32_t>(packed.size()));
      put32(out, static_cast<std::uint32_t>(e.data.size()));
      put16(out, static_cast<std::uint32_t>(e.name.size()));
      put16(out, 0);  // extra
      if (!local) {
        put16(out, 0);  // comment
        put16(out, 0);  // disk
        put16(out, 0);  // internal attributes
        put32(out, 0);  // external attributes
        put32(out, offset);
      }
      out += e.name;
    };
    header(zip.bytes, true);
    zip.dataOffsets.push_back(zip.bytes.size());
    zip.bytes += packed;
    header(central, false);
  }
  const auto centralOffset = static_cast<std::uint32_t>(zip.bytes.size());
  zip.bytes += central;
  put32(zip.bytes, 0x06054b50);
  put16(zip.bytes, 0);
  put16(zip.bytes, 0);
  put16(zip.bytes, static_cast<std::uint32_t>(entries.size()));
  put16(zip.bytes, static_cast<std::uint32_t>(entries.size()));
  put32(zip.bytes, static_cast<std::uint32_t>(central.size()));
  put32(zip.bytes, centralOffset);
  put16(zip.bytes, 0);
  return zip;
}

// A pack of the size the install test takes (over 50 KiB): a stored and a deflated entry, with
// bytes that differ with `seed`.
inline ZipArchive SamplePack(unsigned seed = 1, std::size_t size = 80000) {
  std::string noise(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : noise) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x & 0xFF);
  }
  std::string text;
  while (text.size() < size / 2)
    text += "texture " + std::to_string(seed) + " row " + std::to_string(text.size()) + "\n";
  return MakeZipArchive({{"data/noise.bin", noise, false}, {"data/rows.txt", text, true}});
}

}  // namespace talvane::testing
