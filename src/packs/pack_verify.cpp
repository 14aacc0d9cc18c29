/*
 * Judges each listed pack in turn: a missing file first, then the archive check, then the record
 * lookup, then a size and SHA-256 comparison streamed against the record. VerifyPacks walks the
 * rows and checks for a stop before each one. VerifyInstalledPacks reads the rows with
 * ReadInstalledPacks first.
 */
#include "packs/pack_verify.h"

#include "game/mount_list.h"
#include "packs/pack_records.h"
#include "platform/files.h"
#include "platform/zip_check.h"
#include "text/marker_text.h"
#include "text/sha256.h"

namespace talvane {
namespace {

PackVerdict Verify(const Path& modFolder, const Path& gameRoot, const InstalledPack& row) {
  // The verdict starts as Ok, and each check below overrides it and returns.
  PackVerdict verdict{row, PackState::Ok, {}};
  if (!row.filePresent) {
    verdict.state = PackState::Missing;
    return verdict;
  }
  const Path file = modFolder / row.fileName;
  // A broken pack is broken whatever its record says, so the archive is looked at first.
  if (Status whole = CheckZipArchive(file); !whole) {
    verdict.state = PackState::Broken;
    verdict.why = whole.reason();
    return verdict;
  }
  const Result<std::optional<PackRecord>> record = FindPackRecord(gameRoot, row.fileName);
  if (!record) {
    // Records that cannot be read count as NotRecorded, with the reason kept in `why`.
    verdict.state = PackState::NotRecorded;
    verdict.why = "the records cannot be read: " + record.reason();
    return verdict;
  }
  if (!record->has_value()) {
    verdict.state = PackState::NotRecorded;
    return verdict;
  }
  Sha256 sum;
  std::int64_t size = 0;
  // The size and the digest are summed in the same pass over the pieces.
  if (Status read = ReadFileInPieces(file,
                                     [&](std::string_view piece) {
                                       sum.Add(piece);
                                       size += static_cast<std::int64_t>(piece.size());
                                     });
      !read) {
    verdict.state = PackState::Broken;
    verdict.why = read.reason();
    return verdict;
  }
  const PackRecord& recorded = **record;
  // Size is compared first. 120000 bytes now against 100000 recorded gives "120000 bytes, 100000
  // when it was installed", and the digest is not compared.
  if (size != recorded.size) {
    verdict.state = PackState::Changed;
    verdict.why = JoinText(std::to_string(size), " bytes, ", std::to_string(recorded.size), " when it was installed");
  } else if (sum.HexDigest() != recorded.sha256) {
    verdict.state = PackState::Changed;
    verdict.why = "its SHA-256 is not the one recorded when it was installed";
  }
  return verdict;
}

}  // namespace

std::vector<PackVerdict> VerifyPacks(const Path& gameRoot, const std::vector<InstalledPack>& rows,
                                     std::stop_token stop) {
  std::vector<PackVerdict> verdicts;
  const Path modFolder = ModFolderPath(gameRoot);
  for (const InstalledPack& row : rows) {
    // Checked before each row, so an early stop returns the verdicts of the rows done so far.
    if (stop.stop_requested()) break;
    verdicts.push_back(Verify(modFolder, gameRoot, row));
  }
  return verdicts;
}

Result<std::vector<PackVerdict>> VerifyInstalledPacks(const Path& gameRoot) {
  const Result<std::vector<InstalledPack>> rows = ReadInstalledPacks(gameRoot);
  if (!rows) return rows.failure();
  return VerifyPacks(gameRoot, *rows);
}

std::string_view PackStateWord(PackState state) {
  switch (state) {
    case PackState::Ok:
      return "OK";
    case PackState::Broken:
      return "BROKEN";
    case PackState::Changed:
      return "CHANGED";
    case PackState::Missing:
      return "MISSING";
    case PackState::NotRecorded:
      return "NOT RECORDED";
  }
  // Reached only for a value outside the named states.
  return "OK";
}

}  // namespace talvane
