#pragma once

#include "tools/kinora-sim/ServiceState.h"

namespace httplib {
struct Request;
struct Response;
}

namespace sim {

// "/complete/search": search suggestions as a script call wrapping a JSON array
// [query, [[suggestion, 0], ...], {...}], like the suggestion host answered.
class SuggestionService {
public:
    static constexpr std::size_t kMaxSuggestions = 10;

    explicit SuggestionService(ServiceState& state) : m_state(state) {}

    void get(const httplib::Request&, httplib::Response&);

private:
    ServiceState& m_state;
};

} // namespace sim
