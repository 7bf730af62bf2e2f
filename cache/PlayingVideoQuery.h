#pragma once

namespace kinora {

class KNVideo;

// What the store services ask the offline player before they delete a cached video:
// deleting the file under a running player would cut playback off. The offline player
// implements it (true when any entry of its queue plays a video with the same ID).
// Main thread only.
class PlayingVideoQuery {
public:
    virtual ~PlayingVideoQuery() = default;
    virtual bool isPlayingVideo(const KNVideo&) const = 0;
};

} // namespace kinora
