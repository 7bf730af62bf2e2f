#pragma once

#include "tools/kinora-sim/ServiceState.h"

#include <atomic>

namespace httplib {
struct Request;
struct Response;
}

namespace sim {

// How "/more/apps.plist" answers.
enum class AppsListAnswer {
    // The list of four applications, the client's own among them.
    List,
    // Status 500.
    Failure,
    // Status 200 with text that is no property list.
    NotAPropertyList,
    // Status 200 with a property list whose root is a dictionary, not a list.
    NotAList,
};

// The maker's other applications, a property list at "/more/apps.plist", their icons, and
// each one's page at "/more/apps/APPID".
class AppsList {
public:
    // The application's own record is in the list, for the client to drop.
    static constexpr const char* kOwnBundleId = "app.kinora.Kinora";

    explicit AppsList(ServiceState& state) : m_state(state) {}

    void list(const httplib::Request&, httplib::Response&);
    void icon(const httplib::Request&, httplib::Response&);
    void page(const httplib::Request&, httplib::Response&);

    void setAnswer(AppsListAnswer answer) { m_answer = answer; }

private:
    ServiceState& m_state;
    std::atomic<AppsListAnswer> m_answer { AppsListAnswer::List };
};

} // namespace sim
