/*
 * Static accessors that read and write the playback settings as typed values under fixed
 * preference keys. A getter and its setter go through the same key, so a value written by one is
 * read back by the other.
 */
#include "core/YCSettings.h"

#include "core/PreferenceKeys.h"
#include "core/PreferenceTable.h"
#include "core/Preferences.h"

namespace kinora {

std::int64_t YCSettings::playbackQuality() { return Preferences::integerForKey(keys::kPlaybackQuality); }
void YCSettings::setPlaybackQuality(std::int64_t code) { Preferences::setInteger(code, keys::kPlaybackQuality); }
// The stored code is turned into a name by qualityName; a code that has no name gives nothing.
std::optional<std::string> YCSettings::playbackQualityString() { return qualityName(playbackQuality()); }

// Background playback of streamed and of local videos are kept under separate keys, so each can be
// set on its own.
bool YCSettings::allowBackgroundVideo() { return Preferences::boolForKey(keys::kAllowBackgroundVideo); }
void YCSettings::setAllowBackgroundVideo(bool allow) { Preferences::setBool(allow, keys::kAllowBackgroundVideo); }
bool YCSettings::allowBackgroundLocalVideo() { return Preferences::boolForKey(keys::kAllowBackgroundLocalVideo); }
void YCSettings::setAllowBackgroundLocalVideo(bool allow) { Preferences::setBool(allow, keys::kAllowBackgroundLocalVideo); }
// Only a getter exists here; this value is written elsewhere.
bool YCSettings::autoFullscreen() { return Preferences::boolForKey(keys::kAutoFullscreen); }

} // namespace kinora
