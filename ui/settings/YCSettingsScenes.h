#pragma once

namespace kinora {

// Adds the settings screens to the application's common storyboards (after the chrome's
// own scenes). Idempotent; before any settings screen is built by identifier.
void registerSettingsScenes();

} // namespace kinora
