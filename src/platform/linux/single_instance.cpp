#include "platform/single_instance.h"

namespace talvane {

// A second copy is told by the process list (the program's executable name under the same user),
// which sees copies started from any folder alike.
InstanceClaim ClaimOnlyInstance() { return InstanceClaim::NoSessionName; }

}  // namespace talvane
