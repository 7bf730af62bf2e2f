#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/HttpResponse.h"

#include <string>

namespace platform::net {

// Errors of this module come in two domains, so a caller can tell a server's answer
// from a failure to get one:
//  - kHttpStatusErrorDomain: the server answered with a failure status; the code is the
//    status. When the body is JSON its parsed value is under userInfo "json" (an OAuth
//    server's {"error": "invalid_grant"} for instance).
//  - kTransportErrorDomain: no usable answer (no connection, time-out, lost connection,
//    certificate, cancelled, too large); the code is one of the kTransport... values
//    and userInfo "curlCode" holds libcurl's own code.
inline constexpr const char* kHttpStatusErrorDomain = "platform.net.HTTPStatus";
inline constexpr const char* kTransportErrorDomain = "platform.net.Transport";

// userInfo keys.
inline constexpr const char* kJsonErrorKey = "json";
inline constexpr const char* kStatusErrorKey = "status";
inline constexpr const char* kUrlErrorKey = "url";
inline constexpr const char* kCurlCodeErrorKey = "curlCode";
// The start of a failure status's body that is not JSON (at most 4 KiB), for a protocol
// layer that knows how its server words errors (the GData "errors" document).
inline constexpr const char* kBodyErrorKey = "body";

// Transport codes (the values of the platform's URL-loading errors).
inline constexpr long kTransportUnknown = -1;
inline constexpr long kTransportCancelled = -999;
inline constexpr long kTransportBadUrl = -1000;
inline constexpr long kTransportTimedOut = -1001;
inline constexpr long kTransportUnsupportedUrl = -1002;
inline constexpr long kTransportCannotFindHost = -1003;
inline constexpr long kTransportCannotConnect = -1004;
inline constexpr long kTransportConnectionLost = -1005;
inline constexpr long kTransportTooManyRedirects = -1007;
inline constexpr long kTransportBadResponse = -1011;
inline constexpr long kTransportTooLarge = -1103;
inline constexpr long kTransportSecureConnectionFailed = -1200;
inline constexpr long kTransportCannotWrite = -3000;

// The error for a response with a failure status (400 and above).
Error httpStatusError(const HttpResponse&);
Error transportError(long code, std::string description, const std::string& url = {}, int curlCode = 0);

// The parsed JSON body kept under "json", or None.
Value errorJson(const Error&);

bool isHttpStatusError(const Error&);
bool isTransportError(const Error&);
bool isCancelledError(const Error&);

} // namespace platform::net
