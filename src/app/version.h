#pragma once
#include <string_view>

namespace talvane {
// The program's own version, as the remote configuration's latest version is compared with it.
inline constexpr std::string_view kOwnVersion = "7.13.1";
}  // namespace talvane
