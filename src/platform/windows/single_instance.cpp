#include "platform/single_instance.h"

#include <windows.h>

namespace talvane {

InstanceClaim ClaimOnlyInstance() {
  // Held by this process until it ends: the handle is never closed. "Local\" is the user's session,
  // so another user on the same machine runs a copy of their own.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\Talvane");
  if (mutex == nullptr)
    return GetLastError() == ERROR_ACCESS_DENIED ? InstanceClaim::AnotherRuns : InstanceClaim::NoSessionName;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return InstanceClaim::AnotherRuns;
  }
  return InstanceClaim::Only;
}

}  // namespace talvane
