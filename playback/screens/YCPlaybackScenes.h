#pragma once

namespace kinora {

// Registers the now-playing tab's page in the common storyboards and the window route
// `player`, which opens the offline player on the first downloaded videos (a stand-in
// queue when none has finished). Idempotent.
void registerPlaybackScenes();

} // namespace kinora
