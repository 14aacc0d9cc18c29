// The Windows build's vector scans of each width against a plain search, whichever width the
// processor would be given; the width it lacks is left out.
#include <gtest/gtest.h>

#include "tests/text/dense_find_cases.h"
#include "text/dense_find_vector.h"

namespace talvane {
namespace {

using dense_find_cases::CheckFind;
using dense_find_cases::CheckFindByte;

TEST(VectorScans, EachWidthFindsAsAPlainSearchDoes) {
  CheckFind(DenseFindSse2);
  CheckFindByte(FindByteSse2);
  if (!HasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
  CheckFind(DenseFindAvx2);
  CheckFindByte(FindByteAvx2);
}

}  // namespace
}  // namespace talvane
