#pragma once

namespace kinora {

// Adds the browse screens to the application's storyboards (the featured tab among them)
// and their routes: `categories`, `category:CODE`, `movies`, `movies:GENRE`, and `feed:PATH`
// (a video list of any address under the feed root). Idempotent.
void registerBrowseScenes();

} // namespace kinora
