/*
 * Declares the reports a queue controller can send its delegate: time and playback state changes,
 * the start and end of each video, the end of a playlist, and repeat and shuffle mode changes.
 * Each has an empty body, so an implementer overrides only what it needs.
 */
#pragma once

#include "cache/YCAVPlayerVideo.h"

#include <vector>

namespace kinora {

class YCAVPlayerController;

// What a queue controller reports; every report is optional.
class YCAVPlayerControllerDelegate {
public:
    virtual ~YCAVPlayerControllerDelegate() = default;
    virtual void playerControllerDidChangeCurrentTime(YCAVPlayerController&, double /*seconds*/) {}
    virtual void playerControllerDidChangePlaybackState(YCAVPlayerController&, int /*state*/) {}
    virtual void playerControllerDidStartPlayingVideo(YCAVPlayerController&, const YCAVPlayerVideo&) {}
    virtual void playerControllerDidFinishPlayingVideo(YCAVPlayerController&, const YCAVPlayerVideo&) {}
    virtual void playerControllerDidFinishPlayingPlaylist(YCAVPlayerController&, const std::vector<YCAVPlayerVideo>&) {}
    virtual void playerControllerDidChangeRepeatMode(YCAVPlayerController&, int /*repeatMode*/) {}
    virtual void playerControllerDidChangeShuffleMode(YCAVPlayerController&, int /*shuffleMode*/) {}
};

} // namespace kinora
