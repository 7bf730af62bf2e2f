#pragma once

#include "cache/YCAVPlayerVideo.h"
#include "platform/foundation/Timer.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaPlayerObserver.h"
#include "platform/mpris/RemoteControlEvent.h"
#include "playback/YCAVPlayerController.h"
#include "playback/YCAVPlayerControllerDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace kinora {

// One run of `kinora play`: plays a queue through the queue controller, tells what
// happens (a JSON line per report with json on, else a short line of text), obeys keys
// (space play/pause, n next, p previous, q quit) and ends with an exit status: 0 at the
// end of the queue or on quit, 1 when playback fails. What plays is published for the
// desktop's media controls, whose commands act as the keys do. Main thread only.
class PlaySession : public YCAVPlayerControllerDelegate,
                    public platform::media::MediaPlayerObserver,
                    public std::enable_shared_from_this<PlaySession> {
public:
    struct Options {
        int start { 0 };
        int repeatMode { 0 };
        bool shuffle { false };
        bool json { false };
    };

    // Starts playing; `done` is called once with the exit status.
    static std::shared_ptr<PlaySession> start(std::vector<YCAVPlayerVideo>, Options, std::shared_ptr<platform::media::MediaPlayer>,
        std::ostream& out, std::function<void(int status)> done);
    PlaySession(Options, std::ostream& out, std::function<void(int)> done);
    ~PlaySession() override;

    void handleKey(char);
    // A command of the desktop's media controls: play/pause, next and previous act as the
    // keys do; the others are not obeyed.
    void remoteControlReceived(const platform::mpris::RemoteControlEvent&);
    std::optional<int> exitStatus() const { return m_status; }
    // Why the run failed, for the one line on standard error; empty unless it did.
    const std::string& failure() const { return m_failure; }
    YCAVPlayerController* controller() const { return m_controller.get(); }

    void playerControllerDidChangePlaybackState(YCAVPlayerController&, int state) override;
    void playerControllerDidStartPlayingVideo(YCAVPlayerController&, const YCAVPlayerVideo&) override;
    void playerControllerDidFinishPlayingVideo(YCAVPlayerController&, const YCAVPlayerVideo&) override;
    void playerControllerDidFinishPlayingPlaylist(YCAVPlayerController&, const std::vector<YCAVPlayerVideo>&) override;
    void playerStatusDidChange(platform::media::MediaPlayer&, platform::media::PlayerStatus) override;
    void playerItemDidFinish(platform::media::MediaPlayer&, const std::optional<platform::Error>&) override;

private:
    void reportStart();
    // What plays and whether it plays, for the desktop's media controls.
    void publishNowPlaying();
    void reportPosition();
    void fail(const std::string& message);
    void finish(int status);
    void line(const std::string& jsonText, const std::string& text);

    Options m_options;
    std::ostream& m_out;
    std::function<void(int)> m_done;
    std::unique_ptr<YCAVPlayerController> m_controller;
    platform::Timer m_positionTimer;
    std::optional<int> m_status;
    std::string m_failure;
};

} // namespace kinora
