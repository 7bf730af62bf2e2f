#pragma once

#include "platform/net/HttpHeaders.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::net {

// Whether a failed request may be sent again automatically. Safe requests (GET, HEAD,
// DELETE, PUT) are retried on every transient failure; a POST only where the server
// certainly did not act on it (no connection, 429, 503), so a comment is never posted
// twice.
enum class RetryMode { Automatic, Never };

// One HTTP request. Plain data: build it on any thread and hand it over by value.
struct HttpRequest {
    std::string method { "GET" };
    std::string url;
    HttpHeaders headers;
    std::string body;

    // Time-outs: connecting, and a transfer that moves fewer than lowSpeedBytes per
    // second for lowSpeedTime. totalTimeout, when set, bounds the whole transfer (leave
    // it unset for large downloads).
    std::chrono::seconds connectTimeout { 15 };
    std::chrono::seconds lowSpeedTime { 30 };
    long lowSpeedBytes { 1 };
    std::optional<std::chrono::seconds> totalTimeout;
    long maxRedirects { 8 };
    // A buffered response larger than this fails instead of filling memory. Streaming
    // transfers hand the body on in chunks and ignore it.
    std::uint64_t maxBodyBytes { 32ull * 1024 * 1024 };
    RetryMode retry { RetryMode::Automatic };

    HttpRequest() = default;
    HttpRequest(std::string method, std::string url) : method(std::move(method)), url(std::move(url)) {}

    static HttpRequest get(std::string url) { return HttpRequest("GET", std::move(url)); }

    // Asks for bytes first..last (inclusive); without last, to the end.
    void setByteRange(std::uint64_t first, std::optional<std::uint64_t> last = std::nullopt);
    // Whether sending the request twice does no more than sending it once.
    bool isIdempotent() const { return method != "POST"; }
};

} // namespace platform::net
