#pragma once

#include "platform/foundation/Error.h"

namespace platform {

// The policy for a store that cannot be opened or saved: there is no sensible way to go
// on without it, so the error is logged as "Unresolved error <error>, <details>" and the
// process ends. Store code returns errors as values; only the owner of the store stack
// calls this.
[[noreturn]] void terminateWithUnresolvedError(const Error&);

// "<description> (<domain> <code>)" and "{key = value; ...}", the two parts of the line.
std::string describeError(const Error&);
std::string describeErrorDetails(const Error&);

} // namespace platform
