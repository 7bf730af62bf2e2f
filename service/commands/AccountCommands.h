#pragma once

#include "platform/cli/CommandRegistry.h"

namespace kinora {

// signin, signout, whoami, subscriptions, suggest, comment, rate, add, playlist-new.
void registerAccountCommands(platform::cli::CommandRegistry&);

} // namespace kinora
