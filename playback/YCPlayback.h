#pragma once

namespace kinora {

// The playback commands every player screen obeys; remote controls reach the active one.
class YCPlayback {
public:
    virtual ~YCPlayback() = default;
    virtual void playOrPause() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void next() = 0;
    virtual void prev() = 0;
};

} // namespace kinora
