#pragma once

namespace kinora {

// Posted by every player just before it starts (object: the player); the others pause.
inline constexpr const char* kYCPlaybackWillPlayNotification = "YCPlaybackWillPlay";
// Posted by the application delegate when the application goes to the background.
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
// Posted when the playback volume was changed by the user.
inline constexpr const char* kSystemVolumeDidChangeNotification = "AVSystemController_SystemVolumeDidChangeNotification";

} // namespace kinora
