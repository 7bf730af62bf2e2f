#pragma once

#include "tools/kinora-sim/ServiceState.h"

namespace httplib {
struct Request;
struct Response;
}

namespace sim {

// The feed interface, version 2, under "/feeds/api/": standard, category, search,
// channel, user, playlist, comment, activity and chart feeds, single entries, and the
// writes (POST of an Atom entry, DELETE of an entry's edit link).
class FeedService {
public:
    explicit FeedService(ServiceState& state) : m_state(state) {}

    void get(const httplib::Request&, httplib::Response&);
    void post(const httplib::Request&, httplib::Response&);
    void remove(const httplib::Request&, httplib::Response&);

private:
    ServiceState& m_state;
};

} // namespace sim
