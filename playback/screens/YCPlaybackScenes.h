#pragma once

namespace kinora {

// Registers the now-playing tab's page in the common storyboards and the window route
// `player`, which opens the offline player on the first downloaded videos (a stand-in
// queue when none has finished). Idempotent.
void registerPlaybackScenes();

// Makes the lists open the video detail screen and adds the route `video:ID`, which shows
// the detail screen of an ID on the featured tab. Called by registerPlaybackScenes; safe to
// call again (after a test put the lists' placeholder back).
void registerVideoDetailScreens();

} // namespace kinora
