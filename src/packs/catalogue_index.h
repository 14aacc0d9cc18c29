#pragma once
// One pass over a kind's catalogue section that finds every record at once. Looking record n up
// with the marker rules scans the section from its start each time, so a list of a few thousand
// records would read the section a few thousand times; the index reads it once and gives the same
// texts.

#include <string>
#include <string_view>
#include <vector>

namespace talvane {

// The most records a pack list shows, whatever the section's count says: far more than any
// catalogue holds, and few enough that a list of them stays usable.
inline constexpr int kMostPackRecords = 5000;

class CatalogueIndex {
 public:
  // Indexes `section`, which must outlive the index.
  explicit CatalogueIndex(std::string_view section);

  // The text of record n: the same as FindCatalogueRecord(section, n), the empty text when there
  // is none. Records above kMostPackRecords are not kept: they give the empty text.
  std::string_view Record(int n) const;

  // The section's record count as it reads.
  int Count() const { return count_; }

  // How many items the kind's list shows: the count, but never past the last record the section
  // holds (items past it would all be empty) nor past kMostPackRecords. A count of 0 or below
  // gives 0. A record missing below the last one still has its (empty) item.
  int ListLength() const;

 private:
  std::string_view section_;
  int count_ = 0;
  int highest_ = 0;  // the highest record number that has a record, up to kMostPackRecords
  // Per record number: where its first opening marker ends (npos when none), and where each of its
  // closing markers begins, in order.
  std::vector<std::size_t> openEnd_;
  std::vector<std::vector<std::size_t>> closes_;
};

}  // namespace talvane
