#pragma once

namespace kinora {

// Adds the offline library's screens to the application's storyboards (the downloads,
// playlists and history tabs) and their routes: `folder:NAME` (a download folder),
// `playlists:NAME` (a local playlist) and `finished` (every finished download). The tabs'
// own routes (`downloads`, `playlists`, `history`) are the chrome's. Idempotent.
void registerLibraryScenes();

} // namespace kinora
