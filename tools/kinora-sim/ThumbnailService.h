#pragma once

#include "tools/kinora-sim/ServiceState.h"

namespace httplib {
struct Request;
struct Response;
}

namespace sim {

// Video thumbnails ("/vi/ID/default.jpg", "mqdefault", "hqdefault", "sddefault") and
// channel pictures ("/i/USER/photo.jpg"), real JPEGs drawn when asked.
class ThumbnailService {
public:
    explicit ThumbnailService(ServiceState& state) : m_state(state) {}

    void get(const httplib::Request&, httplib::Response&);
    // "/hostile/NAME": pictures not fit to show (HostileImages).
    void hostile(const httplib::Request&, httplib::Response&);

private:
    ServiceState& m_state;
};

} // namespace sim
