#include <cstdio>

#include "app/version.h"

// The desktop program. Until its window exists, it says where the program's functions are.
int main() {
  std::printf("Talvane %.*s\nThe desktop window is not part of this version yet; talvane-cli --help lists what it does.\n",
              static_cast<int>(talvane::kOwnVersion.size()), talvane::kOwnVersion.data());
  return 0;
}
