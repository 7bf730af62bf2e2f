#pragma once

#include "platform/net/HttpHeaders.h"

#include <string>

namespace platform::net {

// The status line and header fields of the final response (after redirects).
struct HttpResponseHead {
    long status { 0 };
    HttpHeaders headers;
    // The address that answered, after redirects.
    std::string effectiveUrl;

    bool isSuccess() const { return status >= 200 && status < 300; }
};

// A whole response with its (decoded) body.
struct HttpResponse : HttpResponseHead {
    std::string body;
};

} // namespace platform::net
