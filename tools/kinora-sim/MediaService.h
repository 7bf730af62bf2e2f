#pragma once

#include "tools/kinora-sim/ServiceState.h"

namespace httplib {
struct Request;
struct Response;
}

namespace sim {

// The media host: "/videoplayback" with a checked signature, content generated on the
// fly in blocks (never a whole body in memory), byte ranges, and the fault modes.
class MediaService {
public:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    explicit MediaService(ServiceState& state) : m_state(state) {}

    void get(const httplib::Request&, httplib::Response&);

private:
    ServiceState& m_state;
};

} // namespace sim
