#pragma once

#include "tools/kinora-sim/ServiceState.h"

namespace httplib {
struct Request;
struct Response;
}

namespace sim {

// The mobile web site: its root, the sign-in hand-over pages that follow
// "/ServiceLogin", and the watch page the player falls back to.
class MobileSite {
public:
    explicit MobileSite(ServiceState& state) : m_state(state) {}

    void root(const httplib::Request&, httplib::Response&);
    void signIn(const httplib::Request&, httplib::Response&);
    // "/watch?v=ID&autoplay=1": a short decoy clip of another length, then the video's
    // own stream; each video element states its duration in seconds in "data-duration".
    void watch(const httplib::Request&, httplib::Response&);

private:
    ServiceState& m_state;
};

} // namespace sim
