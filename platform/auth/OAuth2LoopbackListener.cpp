#include "platform/auth/OAuth2LoopbackListener.h"

#include <httplib.h>

namespace platform::auth {

namespace {

const char* const kPage =
    "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Kinora</title></head>"
    "<body><p>%s</p></body></html>";

std::string page(const std::string& text)
{
    std::string html(kPage);
    html.replace(html.find("%s"), 2, text);
    return html;
}

// Compares in time that does not depend on where the texts differ, so the state cannot be
// guessed a character at a time.
bool sameState(const std::string& given, const std::string& expected)
{
    if (expected.empty() || given.size() != expected.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}

} // namespace

OAuth2LoopbackListener::OAuth2LoopbackListener() = default;

OAuth2LoopbackListener::~OAuth2LoopbackListener()
{
    stop();
}

Status OAuth2LoopbackListener::start(std::string expectedState, Handler handler)
{
    m_server = std::make_unique<httplib::Server>();
    m_server->Get(kCallbackPath, [this, expectedState = std::move(expectedState), handler = std::move(handler)](
                                     const httplib::Request& request, httplib::Response& response) {
        response.set_header("Cache-Control", "no-store");
        if (m_answered) {
            response.set_content(page("This sign-in has already been handled."), "text/html; charset=utf-8");
            return;
        }
        // Any local program can reach this port. A request without the state this sign-in
        // sent to the provider is not the provider's answer: it neither ends the sign-in
        // nor tells the user that it worked.
        if (!sameState(request.get_param_value("state"), expectedState)) {
            response.status = 400;
            response.set_content(page("This is not the answer to the sign-in in progress; it was ignored."), "text/html; charset=utf-8");
            return;
        }
        m_answered = true;
        Redirect redirect {
            request.get_param_value("code"),
            request.get_param_value("state"),
            request.get_param_value("error"),
            request.get_param_value("error_description"),
        };
        const bool granted = redirect.error.empty() && !redirect.code.empty();
        response.set_content(page(granted ? "You are signed in. You may close this window and return to Kinora."
                                          : "The sign-in did not complete. You may close this window and return to Kinora."),
            "text/html; charset=utf-8");
        handler(std::move(redirect));
    });
    // One request per connection, so stopping never waits for an idle browser connection.
    m_server->set_keep_alive_max_count(1);
    // One request at a time is plenty, and keeps m_answered on one thread.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(1); };
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        m_server.reset();
        return Error("OAuth2", -1, "Cannot listen on 127.0.0.1 for the sign-in's answer");
    }
    m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
    // stop() only ends a server that is already running, so wait until it runs.
    while (!m_server->is_running())
        std::this_thread::yield();
    return success();
}

void OAuth2LoopbackListener::stop()
{
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

std::string OAuth2LoopbackListener::redirectURI() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + kCallbackPath;
}

} // namespace platform::auth
