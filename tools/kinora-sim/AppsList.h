#pragma once

#include "tools/kinora-sim/ServiceState.h"

namespace httplib {
struct Request;
struct Response;
}

namespace sim {

// The maker's other applications, a property list at "/more/apps.plist", and their icons.
class AppsList {
public:
    // The application's own record is in the list, for the client to drop.
    static constexpr const char* kOwnBundleId = "app.kinora.Kinora";

    explicit AppsList(ServiceState& state) : m_state(state) {}

    void list(const httplib::Request&, httplib::Response&);
    void icon(const httplib::Request&, httplib::Response&);

private:
    ServiceState& m_state;
};

} // namespace sim
