#pragma once

#include "platform/cli/CommandRegistry.h"
#include "platform/foundation/Error.h"

#include <chrono>
#include <functional>
#include <string>

namespace kinora::account {

// How long a command waits for the service, and for a user in the browser.
inline constexpr std::chrono::seconds kServiceTimeout { 60 };
inline constexpr std::chrono::minutes kBrowserTimeout { 5 };

// Runs the main run loop until the predicate holds; false on time-out.
bool waitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout);

// The login-required alert's text on standard error, and the failure status, when
// nobody is signed in; nothing otherwise.
std::optional<int> requireSignedIn(platform::cli::CommandContext&);

// Prints an error of the service: the expired-session text as it is, any other error
// by its description.
int failWithError(platform::cli::CommandContext&, const platform::Error&);

} // namespace kinora::account
