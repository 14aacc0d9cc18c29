// The byte searches under the marker scans, against a plain search of every offset (the cases are
// dense_find_cases.h's), on each system's searches.
#include "text/dense_find.h"

#include <gtest/gtest.h>

#include "tests/text/dense_find_cases.h"

namespace talvane {
namespace {

using dense_find_cases::CheckFind;
using dense_find_cases::CheckFindByte;

TEST(DenseFind, FindsThePatternWhereverItStandsAndNothingWhereItIsAbsent) { CheckFind(DenseFind); }

TEST(FindByte, FindsTheFirstOfTheByteWhereverItStands) { CheckFindByte(FindByte); }

}  // namespace
}  // namespace talvane
