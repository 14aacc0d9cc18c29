// The zip archive check on zlib's inflate and CRC-32, the same on every system: both builds have
// zlib already, for the HTTP bodies and the pictures.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/zip_check.h"
#include "text/encoding.h"

namespace talvane {
namespace {

// Each record begins with its signature, read as a little-endian 32-bit value from its first byte.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// The fixed part of each record, before its variable name, extra and comment bytes.
constexpr std::size_t kEndSize = 22, kZip64LocatorSize = 20, kZip64EndSize = 56, kCentralSize = 46, kLocalSize = 30;
// The end record is followed by a comment of at most 65535 bytes.
constexpr std::size_t kEndSearch = kEndSize + 65535;
// The length of each read of an entry's bytes and of each inflater output buffer.
constexpr std::size_t kPiece = 65536;

// Reads `size` bytes from `at` as a little-endian number: bytes 34 12 with size 2 give 0x1234.
// There is no bounds check, so the caller must make sure the bytes are there.
std::uint64_t Little(const std::string& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

// Eight lowercase hex digits, zero-padded: 0xabc gives "00000abc".
std::string Hex8(std::uint32_t value) {
  char text[9];
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int i = 7; i >= 0; --i, value >>= 4) text[i] = kDigits[value & 0xF];
  text[8] = '\0';
  return text;
}

// One entry as the central directory records it. The sizes and the offset are 64-bit so that zip64
// values can replace the 32-bit ones.
struct Entry {
  std::string name;  // UTF-8
  std::uint16_t flags = 0, method = 0;
  std::uint32_t crc = 0;
  std::uint64_t packedSize = 0, size = 0, localOffset = 0;
};

class ArchiveFile {
 public:
  // The file is opened once and its size is taken once; every later read is checked against that
  // size.
  explicit ArchiveFile(const Path& path) : file_(path.Host(), std::ios::binary), size_(FileSize(path)) {}
  bool open() const { return file_.is_open() && size_ >= 0; }
  std::uint64_t size() const { return static_cast<std::uint64_t>(size_); }

  // `count` bytes from `at`; false when the file has not that many there.
  bool Read(std::uint64_t at, std::size_t count, std::string& out) {
    // Compared as count against size - at, so that at + count cannot overflow.
    if (at > size() || count > size() - at) return false;
    out.resize(count);
    // Clears the end-of-file or failure state a short read left, so the seek and read take effect.
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(at));
    file_.read(out.data(), static_cast<std::streamsize>(count));
    return file_.gcount() == static_cast<std::streamsize>(count);
  }

 private:
  std::ifstream file_;
  std::int64_t size_;
};

Failure Broken(const std::string& what) { return Failure{what}; }

Failure EntryFault(const Entry& entry, const std::string& what) {
  return Failure{"entry \"" + entry.name + "\": " + what};
}

// The directory's place and length, and how many entries it holds, from the end record (or the
// zip64 end record it points to).
struct Directory {
  // The directory must lie wholly before `end`; CheckEntry uses `offset` as the limit of the
  // entries' bytes.
  std::uint64_t offset = 0, size = 0, entries = 0, end = 0;  // end: where the end records begin
};

Result<Directory> FindDirectory(ArchiveFile& file) {
  if (file.size() < kEndSize) return Broken("the file is too short to be a zip archive");
  // At most 22 + 65535 bytes; the whole file when it is shorter.
  const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), kEndSearch));
  std::string tail;
  if (!file.Read(file.size() - tailSize, tailSize, tail)) return Broken("the file cannot be read to its end");
  std::size_t at = std::string::npos;
  // Counts down from the last place an end record can start (tailSize - 22) to 0. The first match
  // whose comment length reaches exactly the file's end wins. With no comment that is i = tailSize
  // - 22.
  for (std::size_t i = tailSize - kEndSize + 1; i-- > 0;) {
    if (Little(tail, i, 4) == kEndSignature && i + kEndSize + Little(tail, i + 20, 2) == tailSize) {
      at = i;
      break;
    }
  }
  if (at == std::string::npos) {
    return Broken("the archive's directory is not at the end of the file: the file is cut short, or is no zip archive");
  }
  Directory directory;
  // Turns the index in the tail into an offset in the file.
  directory.end = file.size() - tailSize + at;
  directory.entries = Little(tail, at + 10, 2);
  directory.size = Little(tail, at + 12, 4);
  directory.offset = Little(tail, at + 16, 4);
  // A field at its 16- or 32-bit maximum means the real value is in the zip64 end record.
  const bool zip64 = directory.entries == 0xFFFF || directory.size == 0xFFFFFFFF || directory.offset == 0xFFFFFFFF;
  if (zip64) {
    std::string locator, end64;
    // The locator lies just before the end record, and its bytes 8 to 15 give the zip64 end
    // record's offset.
    if (directory.end < kZip64LocatorSize ||
        !file.Read(directory.end - kZip64LocatorSize, kZip64LocatorSize, locator) ||
        Little(locator, 0, 4) != kZip64LocatorSignature) {
      return Broken("the archive's zip64 end record is missing");
    }
    const std::uint64_t end64At = Little(locator, 8, 8);
    if (!file.Read(end64At, kZip64EndSize, end64) || Little(end64, 0, 4) != kZip64EndSignature) {
      return Broken("the archive's zip64 end record is not where its locator points");
    }
    // From here the zip64 record is where the end records begin, so the directory must end before
    // it.
    directory.end = end64At;
    directory.entries = Little(end64, 32, 8);
    directory.size = Little(end64, 40, 8);
    directory.offset = Little(end64, 48, 8);
  }
  // Written as a subtraction so that offset + size cannot overflow.
  if (directory.offset > directory.end || directory.size > directory.end - directory.offset) {
    return Broken("the archive's directory points past the end of the file: the file is cut short");
  }
  return directory;
}

Result<std::vector<Entry>> ReadEntries(ArchiveFile& file, const Directory& directory) {
  std::string bytes;
  // The whole directory is read at once; the entries are then parsed from memory.
  if (!file.Read(directory.offset, static_cast<std::size_t>(directory.size), bytes)) {
    return Broken("the archive's directory cannot be read");
  }
  std::vector<Entry> entries;
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < directory.entries; ++i) {
    // Fewer entries than the end record counts is a failure, not a short list.
    if (at + kCentralSize > bytes.size() || Little(bytes, at, 4) != kCentralSignature) {
      return Broken("the archive's directory ends after " + std::to_string(i) + " of its " +
                    std::to_string(directory.entries) + " entries");
    }
    Entry entry;
    entry.flags = static_cast<std::uint16_t>(Little(bytes, at + 8, 2));
    entry.method = static_cast<std::uint16_t>(Little(bytes, at + 10, 2));
    entry.crc = static_cast<std::uint32_t>(Little(bytes, at + 16, 4));
    entry.packedSize = Little(bytes, at + 20, 4);
    entry.size = Little(bytes, at + 24, 4);
    const std::size_t nameSize = Little(bytes, at + 28, 2), extraSize = Little(bytes, at + 30, 2),
                      commentSize = Little(bytes, at + 32, 2);
    entry.localOffset = Little(bytes, at + 42, 4);
    // All of the entry's variable parts must lie in the directory before the name is taken.
    if (at + kCentralSize + nameSize + extraSize + commentSize > bytes.size()) {
      return Broken("the archive's directory is cut short in its entry " + std::to_string(i + 1));
    }
    const std::string name = bytes.substr(at + kCentralSize, nameSize);
    // Bit 11: the name is UTF-8; otherwise it is in the packer's code page, GBK for these packs.
    entry.name = (entry.flags & 0x800) ? name : GbkToUtf8(name);
    // The zip64 field holds, in this order, those of the three values that did not fit.
    std::size_t extra = at + kCentralSize + nameSize;
    const std::size_t extraEnd = extra + extraSize;
    // Each extra field is a 2-byte id and a 2-byte length, then its bytes. A field that runs past
    // the entry's extra area stops the scan.
    while (extra + 4 <= extraEnd) {
      const std::uint64_t id = Little(bytes, extra, 2), size = Little(bytes, extra + 2, 2);
      std::size_t field = extra + 4;
      if (field + size > extraEnd) break;
      if (id == 0x0001) {
        // Only values still at 0xFFFFFFFF are replaced, each by the next 8 bytes. With only
        // packedSize at the maximum, the field's first 8 bytes go to packedSize. A value the field
        // has no bytes left for keeps 0xFFFFFFFF.
        for (std::uint64_t* value : {&entry.size, &entry.packedSize, &entry.localOffset}) {
          if (*value != 0xFFFFFFFF || field + 8 > extra + 4 + size) continue;
          *value = Little(bytes, field, 8);
          field += 8;
        }
      }
      extra += 4 + size;
    }
    // Steps past the fixed part and all three variable parts to the next entry.
    at += kCentralSize + nameSize + extraSize + commentSize;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// `dataLimit` is the directory's offset, so an entry's bytes must end before the directory begins.
Status CheckEntry(ArchiveFile& file, const Entry& entry, std::uint64_t dataLimit) {
  if (entry.flags & 0x1) return EntryFault(entry, "it is encrypted, so its bytes cannot be checked");
  if (entry.method != 0 && entry.method != 8) {
    return EntryFault(entry, "it is packed by method " + std::to_string(entry.method) +
                                 ", neither stored nor deflated, so its bytes cannot be checked");
  }
  std::string local;
  if (!file.Read(entry.localOffset, kLocalSize, local) || Little(local, 0, 4) != kLocalSignature) {
    return EntryFault(entry, "its header is not where the directory points");
  }
  // The local header's own name and extra lengths count here, and they may differ from the
  // directory's. An entry at 0 with a 10-byte name and no extra has its data at 40.
  const std::uint64_t dataStart = entry.localOffset + kLocalSize + Little(local, 26, 2) + Little(local, 28, 2);
  // Written so that dataStart + packedSize cannot overflow.
  if (dataStart > dataLimit || entry.packedSize > dataLimit - dataStart) {
    return EntryFault(entry, "its bytes run past the end of the file: the file is cut short");
  }
  if (entry.method == 0 && entry.packedSize != entry.size) {
    return EntryFault(entry, "it is stored, but its two sizes differ");
  }

  z_stream stream{};
  const bool deflated = entry.method == 8;
  // Negative window bits tell zlib the data is raw deflate, with no zlib header or trailer.
  if (deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK) return EntryFault(entry, "zlib cannot start inflating");
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t produced = 0;
  std::string piece;
  std::vector<unsigned char> out(kPiece);
  // A stored entry starts as ended, so neither inflate loop runs for it.
  bool ended = !deflated;
  std::string fault;
  // One call of the inflater into the output piece; the fault, if the stream shows one.
  const auto inflateStep = [&]() -> std::string {
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t made = out.size() - stream.avail_out;
    crc = crc32(crc, out.data(), static_cast<uInt>(made));
    produced += made;
    if (status == Z_STREAM_END) ended = true;
    // Output beyond the recorded size fails at once, before the rest is inflated.
    if (produced > entry.size) {
      return "it inflates to more than the " + std::to_string(entry.size) + " bytes the directory records";
    }
    // Z_BUF_ERROR still counts as progress when this call produced output.
    if (status == Z_OK || status == Z_STREAM_END || (status == Z_BUF_ERROR && made > 0)) return {};
    // No output and no stream end means the inflater wants input that the entry does not have.
    if (status == Z_BUF_ERROR) return "its deflated bytes end before the end of their stream";
    return "its deflated bytes are damaged";
  };
  // The packed bytes are read in pieces of up to 64 KiB until all are read or a fault appears.
  for (std::uint64_t done = 0; done < entry.packedSize && fault.empty();) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, entry.packedSize - done));
    if (!file.Read(dataStart + done, count, piece)) {
      fault = "its bytes cannot be read";
      break;
    }
    done += count;
    if (!deflated) {
      // A stored entry's bytes are the file's bytes, so the CRC is taken over them as read.
      crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size()));
      produced += count;
      continue;
    }
    // The inner loop empties the piece, or reaches the stream's end, before the next read reuses
    // the buffer.
    stream.next_in = reinterpret_cast<Bytef*>(piece.data());
    stream.avail_in = static_cast<uInt>(piece.size());
    while (stream.avail_in > 0 && !ended && fault.empty()) fault = inflateStep();
  }
  // Whatever the last piece left in the inflater's window.
  while (deflated && fault.empty() && !ended) fault = inflateStep();
  // Releases the inflater on every path that started it, the faulty ones included.
  if (deflated) inflateEnd(&stream);
  if (!fault.empty()) return EntryFault(entry, fault);
  // A stream that ends early fails here.
  if (produced != entry.size) {
    return EntryFault(entry, "it holds " + std::to_string(produced) + " bytes, not the " + std::to_string(entry.size) +
                                 " the directory records");
  }
  // The CRC is compared only after the size matches.
  if (static_cast<std::uint32_t>(crc) != entry.crc) {
    return EntryFault(entry, "its CRC-32 is " + Hex8(static_cast<std::uint32_t>(crc)) + ", not " + Hex8(entry.crc));
  }
  return {};
}

}  // namespace

// Checks readability first without waiting, then opens the file. It then finds the directory,
// reads all its entries and checks each one in directory order. The first failure is returned.
Status CheckZipArchive(const Path& path) {
  if (Status readable = CheckReadableFile(path); !readable) return readable;
  ArchiveFile file(path);
  if (!file.open()) return Failure{"cannot read " + path.Shown()};
  const Result<Directory> directory = FindDirectory(file);
  if (!directory) return directory.failure();
  const Result<std::vector<Entry>> entries = ReadEntries(file, *directory);
  if (!entries) return entries.failure();
  for (const Entry& entry : *entries) {
    if (Status checked = CheckEntry(file, entry, directory->offset); !checked) return checked;
  }
  return {};
}

}  // namespace talvane
