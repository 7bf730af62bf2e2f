#pragma once

#include "platform/foundation/Result.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace platform::auth {

// Waits on 127.0.0.1 for the browser's redirect at the end of an authorization and
// hands over the query of the first request to the callback path that carries the
// authorization's state. It answers that request with a short page telling the user to
// return to the application, then serves nothing more. Requests with another state or
// none (any local program may send them) get an error page and are otherwise ignored.
// The handler runs on the listener's own thread.
class OAuth2LoopbackListener {
public:
    struct Redirect {
        std::string code;
        std::string state;
        std::string error;
        std::string errorDescription;
    };
    using Handler = std::function<void(Redirect)>;

    static constexpr const char* kCallbackPath = "/oauth2callback";

    OAuth2LoopbackListener();
    ~OAuth2LoopbackListener();
    OAuth2LoopbackListener(const OAuth2LoopbackListener&) = delete;
    OAuth2LoopbackListener& operator=(const OAuth2LoopbackListener&) = delete;

    // Binds an ephemeral port on 127.0.0.1 and starts serving; only a redirect whose
    // "state" equals expectedState reaches the handler.
    Status start(std::string expectedState, Handler);
    void stop();

    // "http://127.0.0.1:PORT/oauth2callback".
    std::string redirectURI() const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port { 0 };
    bool m_answered { false }; // touched only on the listener's thread
};

} // namespace platform::auth
