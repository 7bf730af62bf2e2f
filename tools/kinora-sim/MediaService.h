#pragma once

#include "tools/kinora-sim/ServiceState.h"

#include <memory>
#include <string>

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

    // What a stream serves: its size, and the clip when it is real media (size 0: no
    // such stream, or a clip that could not be made).
    struct Content {
        std::uint64_t size { 0 };
        std::shared_ptr<const std::string> clip;
    };
    static Content streamContent(ServiceState&, const std::string& videoId, int itag);

private:
    ServiceState& m_state;
};

} // namespace sim
