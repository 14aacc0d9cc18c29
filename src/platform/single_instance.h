#pragma once
// One window program per user session, where the system has a session-wide name to hold for it.

namespace talvane {

enum class InstanceClaim {
  Only,           // this process now holds the name, until it ends
  AnotherRuns,    // another process of this session holds it
  NoSessionName,  // the system keeps no such name: the process list is to tell a second copy
};

// Claims the window program's name for the session. Windows: the mutex "Local\Talvane" (the
// user's session; the system releases it when the process ends, however it ends). Linux:
// NoSessionName.
InstanceClaim ClaimOnlyInstance();

}  // namespace talvane
