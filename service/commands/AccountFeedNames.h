#pragma once

namespace kinora {

// Adds the signed-in account's lists to `kinora feed`: subscription_videos,
// recommendations, favorites, watch_later, playlists, uploads and history. Asked for
// while nobody is signed in, each refuses with the login-required text.
void addAccountFeedNames();

} // namespace kinora
