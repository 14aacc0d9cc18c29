/*
 * Checks each record of a catalogue the way a player's click would use it, and collects each
 * problem in English with the address concerned. CheckCatalogue builds a CatalogueIndex over each
 * kind's section and passes records 1 to its list length to RecordProblems. RecordProblems parses
 * the record, fetches its preview into memory, then resolves, downloads and tests its pack in the
 * scratch folder. Every record counts toward the report's total, whether or not it has problems.
 */
#include "packs/catalogue_check.h"

#include "net/download.h"
#include "net/picture_cache.h"
#include "packs/catalogue_index.h"
#include "packs/pack_files.h"
#include "platform/files.h"
#include "platform/http_get.h"
#include "text/encoding.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

// The record's problems, at most one for its name, one for its preview and one for its pack.
std::vector<std::string> RecordProblems(std::string_view recordText, const ResourceKind& kind, int n,
                                        const Path& scratchFolder) {
  // A number within the list length that the section has no record for reads as the empty text, so
  // it is reported here rather than parsed.
  if (recordText.empty()) return {"an empty record, or none of this number (its item would show nothing)"};
  std::vector<std::string> problems;
  const CatalogueRecord record = ParseCatalogueRecord(recordText, kind);
  if (record.name.empty()) problems.push_back("no name");

  const std::string previewUrl = GbkToUtf8(record.previewUrl);
  if (record.previewUrl.empty()) {
    problems.push_back("no preview address");
  } else if (const Result<std::string> preview = HttpGetBytes(record.previewUrl); !preview) {
    problems.push_back(JoinText("preview ", previewUrl, " cannot be fetched: ", preview.reason()));
  } else if (!IsPictureBytes(*preview)) {
    problems.push_back(JoinText("preview ", previewUrl, " is neither a JPEG nor a PNG picture"));
  }

  // Each pack stage returns at its first failure, because every later stage needs what the failed
  // one would have given.
  const std::string packUrl = GbkToUtf8(record.packUrl);
  if (record.packUrl.empty()) {
    problems.push_back("no pack address");
    return problems;
  }
  const Result<std::string> link = ResolveDownloadLink(record.packUrl);
  if (!link) {
    problems.push_back(JoinText("pack page ", packUrl, " cannot be had: ", link.reason()));
    return problems;
  }
  // A resolved link that is only the scheme means the page held no link.
  if (*link == "http://") {
    problems.push_back(JoinText("pack page ", packUrl, " holds no download link"));
    return problems;
  }
  const Path target = scratchFolder / PackFileName(kind, n);
  const std::string shownLink = GbkToUtf8(*link);
  if (const Status downloaded = DownloadToFile(*link, target, nullptr); !downloaded) {
    problems.push_back(JoinText("pack ", shownLink, " does not download: ", downloaded.reason()));
    return problems;
  }
  // The size is read before the check so that a too-small message can show it.
  const std::int64_t size = FileSize(target);
  switch (CheckDownloadedPack(target)) {
    case PackCheck::Accepted:
      break;
    case PackCheck::TooSmall:
      problems.push_back(JoinText("pack ", shownLink, " is 50 KiB or less (", std::to_string(size), " bytes)"));
      break;
    case PackCheck::NotZip:
      problems.push_back(JoinText("pack ", shownLink, " is no zip archive"));
      break;
  }
  // The scratch copy is deleted whatever the check said, and a failed delete is reported as a
  // problem of its own.
  if (Status removed = DeleteFile(target); !removed) problems.push_back(removed.reason());
  return problems;
}

}  // namespace

CatalogueCheckReport CheckCatalogue(std::string_view catalogueText, const Path& scratchFolder) {
  CatalogueCheckReport report;
  for (const ResourceKind& kind : kResourceKinds) {
    const std::string section = CatalogueSectionOf(catalogueText, kind);
    const CatalogueIndex index(section);
    for (int n = 1; n <= index.ListLength(); ++n) {
      ++report.records;
      for (std::string& what : RecordProblems(index.Record(n), kind, n, scratchFolder)) {
        report.problems.push_back({&kind, n, std::move(what)});
      }
    }
  }
  return report;
}

}  // namespace talvane
