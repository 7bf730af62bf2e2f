#pragma once

#include "cache/KNVideoDownloadOperationDelegate.h"
#include "platform/foundation/Error.h"

#include <string>

namespace kinora {

// What the user is told about a failed download attempt: one sentence that says why in
// the user's terms, with the service's own words where it gave any. The lists and the
// download commands show it beside the failed state.
std::string downloadFailureText(const platform::Error&);
std::string downloadFailureText(const DownloadResponse&);

} // namespace kinora
