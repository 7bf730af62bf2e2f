#pragma once

#include "cache/StoreServices.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/mpris/RemoteControlEvent.h"
#include "playback/YCVideoDetailPlayback.h"
#include "playback/YCWebFallbackPage.h"
#include "service/YCYoutubeServiceDelegate.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kinora {

class YCYoutubeService;

// One run of `kinora play ID` for a video that is not in the library: fetches its entry,
// then finds and plays an address as the detail screen does (local copy, the resolver's
// streams by the quality rule, the web fallback), records it in the history and resumes
// where the history says. Tells what happens (JSON lines with json on): first the record
// chosen ("source"), then state, position every second, finish and end, error, quit.
// Quitting (q, Ctrl-C) saves the position as the screen does when its player goes.
// Main thread only.
class OnlinePlaySession : public YCVideoDetailPlaybackView,
                          public YCYoutubeServiceDelegate,
                          public std::enable_shared_from_this<OnlinePlaySession> {
public:
    struct Options {
        std::optional<int> qualityCode;
        bool json { false };
        bool noVideo { false };
    };

    static std::shared_ptr<OnlinePlaySession> start(std::string videoID, Options, StoreServices, std::ostream& out, std::function<void(int status)> done);
    OnlinePlaySession(Options, StoreServices, std::ostream& out, std::function<void(int)> done);
    ~OnlinePlaySession() override;

    void handleKey(char);
    // Ends the run as a quit does: the position saved, exit 0.
    void quit();
    // A command of the desktop's media controls: play/pause, next and previous act as the
    // detail screen's player does; the others are not obeyed.
    void remoteControlReceived(const platform::mpris::RemoteControlEvent&);
    std::optional<int> exitStatus() const { return m_status; }
    const std::string& failure() const { return m_failure; }
    const std::shared_ptr<YCVideoDetailPlayback>& playback() const { return m_playback; }

    void serviceDidLoadFeed(YCYoutubeService&, const FetchedObject&, const std::optional<platform::Error>&) override;
    void placePlayer(const std::shared_ptr<YCMoviePlayerController>&) override;
    void loadWebPage(const std::string& url) override;
    void stopWebPage() override;

    // How long the service's page may take to offer the video before the run gives up (a
    // window would wait for as long as it is open; a command must end).
    static constexpr std::chrono::seconds kWebPageTimeLimit { 60 };

private:
    void fetch(const std::string& videoID);
    void reportPosition();
    void playerFinished(const platform::Notification&);
    void fail(const std::string& message);
    void finish(int status);
    void line(const std::string& jsonText, const std::string& text);

    Options m_options;
    StoreServices m_store;
    std::ostream& m_out;
    std::function<void(int)> m_done;
    std::shared_ptr<YCYoutubeService> m_service;
    std::shared_ptr<YCVideoDetailPlayback> m_playback;
    std::weak_ptr<YCMoviePlayerController> m_player;
    std::vector<platform::ObserverToken> m_tokens;
    platform::Timer m_positionTimer;
    YCWebFallbackPage m_webPage;
    platform::Timer m_webPageLimit;
    std::optional<int> m_status;
    std::string m_failure;
};

} // namespace kinora
