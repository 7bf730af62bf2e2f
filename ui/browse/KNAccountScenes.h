#pragma once

namespace kinora {

// Registers the account screens (the account tab of the device, the subscriptions
// list) on the storyboards, and the `subscriptions` route. Idempotent; main thread.
void registerAccountScenes();

} // namespace kinora
