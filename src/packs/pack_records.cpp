/*
 * Keeps pack-records.txt. Parse turns its text into pack lines and source lines, and Text writes
 * them back with the heading first. Update runs each change as read, change and write under a lock
 * on the records' folder. RecordPack replaces a pack's line and, for a download, its source line,
 * answering with the older digest. FindPackRecord reads the records without taking the lock, and
 * ForgetPack removes a pack's line.
 */
#include "packs/pack_records.h"

#include <charconv>
#include <vector>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/state_folder.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

// One line per record, its fields joined by tabs:
//   pack    <game folder> <file name> <size> <sha256> <address>
//   source  <file name> <address> <sha256>
// A field's '%', tab, CR and LF are written as %25, %09, %0D and %0A, so that any path or address
// stays on its one line.
constexpr std::string_view kHeading =
    "# talvane pack records: pack GAME FILE SIZE SHA256 ADDRESS; source FILE ADDRESS SHA256";

// One "pack" line: the game folder and file name it is keyed by, and the size, digest and address
// recorded.
struct PackLine {
  std::string gameRoot, fileName;
  PackRecord record;
};
// One "source" line: the digest last downloaded for a file name from an address.
struct SourceLine {
  std::string fileName, address, sha256;
};
struct Records {
  std::vector<PackLine> packs;
  std::vector<SourceLine> sources;
};

// '%' is escaped too, so that unescaping cannot mistake a literal '%' for a code. For example,
// "a\tb%" becomes "a%09b%25".
std::string Escaped(std::string_view field) {
  std::string out;
  for (const char c : field) {
    if (c == '%')
      out += "%25";
    else if (c == '\t')
      out += "%09";
    else if (c == '\r')
      out += "%0D";
    else if (c == '\n')
      out += "%0A";
    else
      out += c;
  }
  return out;
}

std::string Unescaped(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Near the end of the field substr gives fewer than three characters, which match no code, so
    // a trailing "%0" is copied as it is.
    const std::string_view code = field.substr(i, 3);
    if (code == "%25")
      out += '%';
    else if (code == "%09")
      out += '\t';
    else if (code == "%0D")
      out += '\r';
    else if (code == "%0A")
      out += '\n';
    else {
      out += field[i];
      continue;
    }
    // Skips the two characters of the code after its '%'. Escaped("%09") is "%2509", which comes
    // back as "%09".
    i += 2;
  }
  return out;
}

std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    // Every tab splits the line, so a line without tabs gives one field and a trailing tab gives
    // an empty last field.
    fields.push_back(
        Unescaped(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

bool IsDigest(std::string_view text) {
  // Only lower-case hexadecimal counts, so a digest written in upper case drops its line.
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The records a text holds; a line of another form is passed over, as the program never wrote it.
Records Parse(std::string_view text) {
  Records records;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::vector<std::string> f = Fields(text.substr(start, end - start));
    start = end + 1;
    // The heading has no tabs, so it parses as one field and is passed over here.
    if (f.size() == 6 && f[0] == "pack" && IsDigest(f[4])) {
      PackLine line{f[1], f[2], {0, f[4], f[5]}};
      const auto [at, error] = std::from_chars(f[3].data(), f[3].data() + f[3].size(), line.record.size);
      // The size must parse whole and be non-negative. "12x" or "-5" drops the line.
      if (error == std::errc() && at == f[3].data() + f[3].size() && line.record.size >= 0) {
        records.packs.push_back(std::move(line));
      }
    } else if (f.size() == 4 && f[0] == "source" && IsDigest(f[3])) {
      records.sources.push_back({f[1], f[2], f[3]});
    }
  }
  return records;
}

std::string Text(const Records& records) {
  // The heading is written again on every write, and Parse passes over it on reading.
  std::string text = JoinText(kHeading, "\n");
  for (const PackLine& p : records.packs) {
    text += JoinText("pack\t", Escaped(p.gameRoot), "\t", Escaped(p.fileName), "\t", std::to_string(p.record.size),
                     "\t", p.record.sha256, "\t", Escaped(p.record.address), "\n");
  }
  for (const SourceLine& s : records.sources) {
    text += JoinText("source\t", Escaped(s.fileName), "\t", Escaped(s.address), "\t", s.sha256, "\n");
  }
  return text;
}

Result<Records> Read(const Path& file) {
  const Result<std::string> text = ReadFileWhole(file);
  if (!text) return text.failure();
  return Parse(*text);
}

// The folder of the records, made with whatever of its parents is missing.
Status MakeFolder(const Path& folder) {
  // The recursion stops at an empty path or an existing folder, then creates each missing level
  // from the top down.
  if (folder.empty() || IsDirectory(folder)) return {};
  if (Status parent = MakeFolder(folder.Parent()); !parent) return parent;
  return CreateDirectory(folder);
}

// Runs `change` on the records under the lock of their folder and writes them back when it says so.
template <typename Change>
Status Update(Change&& change) {
  const Path file = PackRecordsPath();
  if (file.empty()) return Failure{"there is no state folder to keep the pack records in"};
  if (Status folder = MakeFolder(file.Parent()); !folder) return folder;
  const FileLock lock(FileLock::FolderOf{file});
  // When the lock is held elsewhere, the call fails instead of waiting.
  if (lock.busy()) return lock.BusyFailure();
  Result<Records> records = Read(file);
  if (!records) return records.failure();
  // When the change reports nothing to write, the file is left untouched.
  if (!change(*records)) return {};
  return WriteFileWhole(file, Text(*records));
}

}  // namespace

Path PackRecordsPath() {
  const Path folder = StateFolder();
  return folder.empty() ? Path() : folder / "pack-records.txt";
}

Result<std::optional<PackRecord>> FindPackRecord(const Path& gameRoot, std::string_view fileName) {
  const Path file = PackRecordsPath();
  // With no state folder every pack reads as not recorded, which is not a failure.
  if (file.empty()) return std::optional<PackRecord>();
  const Result<Records> records = Read(file);
  if (!records) return records.failure();
  const std::string game = gameRoot.Text();
  for (const PackLine& p : records->packs) {
    // The game folder is matched by its exact text, and the first matching line wins.
    if (p.gameRoot == game && p.fileName == fileName) return std::optional<PackRecord>(p.record);
  }
  return std::optional<PackRecord>();
}

Result<std::optional<std::string>> RecordPack(const Path& gameRoot, std::string_view fileName,
                                              const DownloadedFile& file, std::string_view address) {
  const std::string game = gameRoot.Text();
  std::optional<std::string> before;
  const Status written = Update([&](Records& records) {
    // Removing the old line before appending keeps one line per game folder and file name, and
    // moves that line to the end.
    std::erase_if(records.packs, [&](const PackLine& p) { return p.gameRoot == game && p.fileName == fileName; });
    records.packs.push_back({game, std::string(fileName), {file.size, file.sha256, std::string(address)}});
    // Without an address no source line is read or written, and `before` stays empty.
    if (address.empty()) return true;
    const auto same = [&](const SourceLine& s) { return s.fileName == fileName && s.address == address; };
    for (const SourceLine& s : records.sources) {
      // Only a line with the same file name and address but another digest sets `before`. If the
      // old digest equals the new one, nothing changed.
      if (same(s) && s.sha256 != file.sha256) before = s.sha256;
    }
    std::erase_if(records.sources, same);
    records.sources.push_back({std::string(fileName), std::string(address), file.sha256});
    return true;
  });
  // On a failed write the older digest is discarded along with the change.
  if (!written) return written.failure();
  return before;
}

Status ForgetPack(const Path& gameRoot, std::string_view fileName) {
  // With no state folder there is no record to forget, so this succeeds.
  if (PackRecordsPath().empty()) return {};
  const std::string game = gameRoot.Text();
  return Update([&](Records& records) {
    // True only when a line was removed, so a pack with no record causes no write.
    return std::erase_if(records.packs,
                         [&](const PackLine& p) { return p.gameRoot == game && p.fileName == fileName; }) > 0;
  });
}

}  // namespace talvane
