#pragma once
// The resource catalogues inside the remote configuration: one section per kind of pack, each with
// a record count and numbered records.

#include <array>
#include <string>
#include <string_view>

namespace talvane {

struct ResourceKind {
  std::string_view name;           // for people and the command line
  std::string_view sectionTag;     // the catalogue section: "[" tag "-" … "-" tag "]"
  std::string_view word;           // the command line's short word for the kind, beside its tag
  std::string_view previewFolder;  // ProgramDir\<folder>\<n>.jpg caches the previews
  std::string_view filePrefix;     // package files are <prefix><n>.zip
  int tabPage;                     // the main tab control's page of the kind
  bool hasHeroKey;                 // custom hero skins name their hero in each record
};

inline constexpr std::array<ResourceKind, 5> kResourceKinds{{
    {"custom hero skins", "zzpf", "skins", "he", "he", 2, true},
    {"map skins", "ditu", "maps", "ditu", "ditu", 4, false},
    {"interface skins", "jiem", "ui", "jm", "jiemain", 5, false},
    {"other packs", "qita", "other", "qt", "qita", 6, false},
    {"ward skins", "yanp", "wards", "yan", "yan", 7, false},
}};

// The kind with this section tag, or nullptr.
const ResourceKind* ResourceKindByTag(std::string_view sectionTag);

// The kind a player names: by its section tag or by its word ("maps" or "ditu"), letter case
// ignored; nullptr for any other text.
const ResourceKind* ResourceKindNamed(std::string_view tagOrWord);

struct CatalogueRecord {
  std::string name;
  std::string heroKey;  // custom hero skins only
  std::string previewUrl;
  std::string packUrl;  // a direct ".zip" link or a file host's download page
};

// The kind's section of CatalogueText.
std::string CatalogueSectionOf(std::string_view catalogueText, const ResourceKind& kind);

// The section's record count; an empty or non-numeric count is 0, a fraction is dropped.
int CatalogueRecordCount(std::string_view section);

// The text of record n of a section, or the empty text.
std::string FindCatalogueRecord(std::string_view section, int n);

// The fields of a record text by the kind's field rules.
CatalogueRecord ParseCatalogueRecord(std::string_view record, const ResourceKind& kind);

// Single fields by the same rules, for readers that need no more: the name (which reads only the
// record's beginning) and the preview URL.
std::string CatalogueRecordName(std::string_view record, const ResourceKind& kind);
std::string CataloguePreviewUrl(std::string_view record);

// The loading label's text after n of count records: "加载" + the whole part of n × 100 / count + "%".
std::string LoadingPercentText(int n, int count);

}  // namespace talvane
