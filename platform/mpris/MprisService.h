#pragma once

#include "platform/foundation/Result.h"
#include "platform/mpris/RemoteControlEvent.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::mpris {

// The application's face on the desktop's media controls: the MPRIS 2 interfaces
// (org.mpris.MediaPlayer2 and its .Player) at /org/mpris/MediaPlayer2 on the session bus.
// Play/pause, next, previous, play, pause and stop reach the handler as remote-control
// events on the main run loop; seeking, the position, the volume and the rate act on the
// player NowPlayingInfoCenter names (on the main run loop), and each seek is announced with
// Seeked. Opening addresses is answered without effect. What plays and whether it plays
// come from NowPlayingInfoCenter. The bus is served on a thread of its own; create and
// destroy the service on the main thread.
class MprisService {
public:
    using Handler = std::function<void(const RemoteControlEvent&)>;

    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* kBusName = "org.mpris.MediaPlayer2.kinora";

    // Which bus name to take: the application's own (a per-process one when another
    // instance holds it), or the per-process one at once, kBusName + ".instance<PID>",
    // for a player beside the application (the terminal's `kinora play`).
    enum class BusName { Application, PerProcess };

    // Connects to the bus at `address` (the session bus when empty) and takes the bus name.
    // Fails without a bus.
    static Result<std::unique_ptr<MprisService>> start(Handler, const std::string& address = {}, BusName = BusName::Application);
    // The per-process name of this process.
    static std::string perProcessBusName();
    ~MprisService();
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    const std::string& busName() const;

    struct State;

private:
    explicit MprisService(std::shared_ptr<State>);
    std::shared_ptr<State> m_state;
};

} // namespace platform::mpris
