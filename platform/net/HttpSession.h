#pragma once

#include "platform/foundation/Result.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpStreamHandler.h"

#include <chrono>
#include <functional>
#include <memory>

namespace platform::net {

// Performs HTTP requests synchronously through one libcurl handle, which keeps its
// connections open between requests so that the next request to the same host reuses
// them. Certificates are verified, redirects followed (bounded by the request), only
// http and https are spoken, and compressed bodies are decoded.
//
// A session belongs to one thread at a time: it blocks the calling thread and must not
// be used from two threads at once. forCurrentThread() gives each thread its own.
//
// Statuses are not errors here: a 404 is a response. Use httpStatusError() (HttpError.h)
// to turn a failure status into an error. The errors returned are transport errors.
class HttpSession {
public:
    // The overall limit of a small request (a document, a picture, a suggestion list) made
    // on a thread of its own: a server that drips bytes must not hold that thread forever.
    static constexpr std::chrono::seconds kSmallRequestTimeout { 30 };

    HttpSession();
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // The session of the calling thread, created on first use and destroyed when the
    // thread ends.
    static HttpSession& forCurrentThread();

    // Sends the request and reads the whole body (up to request.maxBodyBytes). When
    // shouldAbort is given it is polled during the transfer; true ends it with a
    // cancelled error.
    Result<HttpResponse> perform(const HttpRequest&, const std::function<bool()>& shouldAbort = {});

    // Sends the request and hands the body on in chunks, without keeping it.
    Result<HttpStreamResult> performStreaming(const HttpRequest&, const HttpStreamHandler&);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// HttpSession::forCurrentThread().perform(request): for code that runs on a thread of
// its own (a resolver thread, a download worker).
Result<HttpResponse> perform(const HttpRequest&);

} // namespace platform::net
