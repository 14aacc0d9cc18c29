/*
 * Looks up resource kinds in kResourceKinds and cuts catalogue text apart by markers: a kind's
 * section lies between "[tag-" and "-tag]", its count between "!-" and "-!", and record n between
 * "<n-" and "-n>". A record's fields are then cut around "[]", "----" and "====". Readers go from
 * section to count, then fetch each record by its number.
 */
#include "remote/catalogue.h"

#include <algorithm>
#include <cstdio>

#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {

const ResourceKind* ResourceKindByTag(std::string_view sectionTag) {
  for (const ResourceKind& kind : kResourceKinds) {
    // The tag must match exactly here, while ResourceKindNamed ignores case; the first kind in
    // table order wins.
    if (SameText(kind.sectionTag, sectionTag) == 0) return &kind;
  }
  return nullptr;
}

const ResourceKind* ResourceKindNamed(std::string_view tagOrWord) {
  for (const ResourceKind& kind : kResourceKinds) {
    if (SameTextIgnoringCase(kind.sectionTag, tagOrWord) || SameTextIgnoringCase(kind.word, tagOrWord)) return &kind;
  }
  return nullptr;
}

std::string CatalogueSectionOf(std::string_view catalogueText, const ResourceKind& kind) {
  return TextBetween(catalogueText, JoinText("[", kind.sectionTag, "-"), JoinText("-", kind.sectionTag, "]"));
}

int CatalogueRecordCount(std::string_view section) {
  const std::string count = TextBetween(section, "!-", "-!");
  // The leading decimal number of the text (blanks and a sign allowed); anything else reads 0.
  size_t i = count.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return 0;
  bool negative = false;
  // Only one sign is taken, so "+-3" reads 0.
  if (count[i] == '+' || count[i] == '-') negative = count[i++] == '-';
  long long value = 0;
  for (; i < count.size() && count[i] >= '0' && count[i] <= '9'; ++i) {
    // The value stops at the int maximum, so a long run of digits cannot overflow; "-99999999999"
    // gives -2147483647.
    value = std::min<long long>(value * 10 + (count[i] - '0'), 2147483647LL);
  }
  return static_cast<int>(negative ? -value : value);
}

std::string FindCatalogueRecord(std::string_view section, int n) {
  const std::string number = std::to_string(n);
  return TextBetween(section, JoinText("<", number, "-"), JoinText("-", number, ">"));
}

CatalogueRecord ParseCatalogueRecord(std::string_view record, const ResourceKind& kind) {
  CatalogueRecord r;
  // The hero key is the text before "[]"; it stays empty for kinds without one.
  if (kind.hasHeroKey) r.heroKey = TextLeftOf(record, "[]");
  r.name = CatalogueRecordName(record, kind);
  r.previewUrl = CataloguePreviewUrl(record);
  r.packUrl = TextRightOf(record, "====");
  return r;
}

std::string CatalogueRecordName(std::string_view record, const ResourceKind& kind) {
  return kind.hasHeroKey ? TextBetween(record, "[]", "----") : TextLeftOf(record, "----");
}

std::string CataloguePreviewUrl(std::string_view record) { return TextBetween(record, "----", "===="); }

std::string LoadingPercentText(int n, int count) {
  const double share = static_cast<double>(n) * 100.0 / static_cast<double>(count);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.13g", share);
  std::string number = buffer;
  // Cutting at the dot drops the fraction: n 1, count 3 gives 33.3333333333333, so "加载33%".
  if (const size_t dot = number.find('.'); dot != std::string::npos) number.resize(dot);
  return JoinText(GBK("加载"), number, "%");
}

}  // namespace talvane
