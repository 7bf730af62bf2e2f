#pragma once

#include "platform/cli/CommandRegistry.h"
#include "platform/gdata/Entry.h"

#include <memory>
#include <string>

namespace kinora {

// whoami, subscriptions, comment, rate, add and playlist-new: the commands that act on
// the signed-in account through the feed service.
void registerAccountFeedCommands(platform::cli::CommandRegistry&);

// The profile's user name, or "" without a profile.
std::string userNameOfProfile(const std::shared_ptr<const platform::gdata::Entry>&);

} // namespace kinora
