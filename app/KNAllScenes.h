#pragma once

namespace kinora {

// Registers the scenes of every screen library with the storyboards, once per process
// (each registration is idempotent). The window's start-up and the snapshot commands use it.
void registerAllScenes();

} // namespace kinora
