#pragma once

#include "tools/kinora-sim/ServiceState.h"

namespace httplib {
struct Request;
struct Response;
}

namespace sim {

// "/get_video_info": the form-encoded video information with its stream map, built the
// way the real endpoint did (entries joined by ",", pairs by "&", values encoded twice).
class VideoInfoService {
public:
    explicit VideoInfoService(ServiceState& state) : m_state(state) {}

    void get(const httplib::Request&, httplib::Response&);

    // The answer body for a video; public so tests can compare it with what was served.
    std::string answer(const std::string& videoId);

private:
    ServiceState& m_state;
};

} // namespace sim
