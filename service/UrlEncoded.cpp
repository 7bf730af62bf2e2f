/*
 * Forwards to the platform percent encoder, which does all of the escaping.
 */
#include "service/UrlEncoded.h"

#include "platform/net/PercentEncoding.h"

namespace kinora {

std::string urlEncoded(std::string_view text)
{
    return platform::net::percentEncoded(text);
}

} // namespace kinora
