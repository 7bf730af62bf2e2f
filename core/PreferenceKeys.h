/*
 * The exact names under which each preference is kept in the standard preferences store, grouped
 * by the area that uses them. The preference table pairs each name with its type, default and
 * range, and Preferences reads and writes through them. Values are found by exact text, so
 * renaming a key leaves anything saved under the old name unread.
 */
#pragma once

// The keys of the preferences store. Code outside the accessors never spells them.
namespace kinora::keys {

// Playback settings.
inline constexpr const char* kPlaybackQuality = "SettingsPlayback_UserDefaultsVideoQuality";
inline constexpr const char* kAllowBackgroundVideo = "SettingsPlayback_UserDefaultsAllowBackgroundVideo_New2";
inline constexpr const char* kAllowBackgroundLocalVideo = "SettingsPlayback_UserDefaultsAllowBackgroundLocalVideo";
inline constexpr const char* kAutoFullscreen = "SettingsPlayback_UserDefaultsAutoFullscreen";

// Cache (download) settings.
inline constexpr const char* kAutoDownload = "UserDefaultAutoDownload";
inline constexpr const char* kAutoDownloadQuality = "UserDefaultAutoDownloadQuality";
inline constexpr const char* kQuickDownload = "UserDefaultQuickDownload";
inline constexpr const char* kQuickDownloadQuality = "UserDefaultQuickDownloadQuality";
inline constexpr const char* kMaxDownload = "UserDefaultMaxDownload";
inline constexpr const char* kCacheInWiFiOnly = "UserDefaultCacheInWiFiOnly";
inline constexpr const char* kCacheDestination = "UserDefaultCacheDestination";

// List behaviour and history.
inline constexpr const char* kAutoLoadMore = "UserDefaultsBaseListAutoLoadMore";
inline constexpr const char* kHistoryEnabled = "UserDefaultsHistoryServiceEnabled";

// Application state.
inline constexpr const char* kCurrentLanguage = "YCAppDelegateLocaleCurrentLanguage";
// The table gives this key no default, so an absent region reads as none and is never stored.
inline constexpr const char* kRegion = "KN_KEY_REGION";
// Kept as an array, hidden in listings and not settable from typed text.
inline constexpr const char* kCookies = "KN_cookies";
inline constexpr const char* kVersion = "KN_version";
inline constexpr const char* kOpenCount = "KN_OpenCount";
// The offline-features choice, read once at start-up; it defaults to off and is never stored until
// set.
inline constexpr const char* kMise = "UserDefaultMise2700";
inline constexpr const char* kHasReviewed = "YCTabBarControllerHasReviewed_1";
inline constexpr const char* kOrientationLocked = "YCAVPlayerViewControllerOrientationLocked";
inline constexpr const char* kHDMode = "UserDefaultHDMode";

} // namespace kinora::keys
