#pragma once

namespace kinora {

// Registers the sign-in's scenes (the tutorial, the second sign-in screen) on the
// storyboards. Idempotent; main thread.
void registerSignInScenes();

} // namespace kinora
