#pragma once

namespace platform::gdata {

// Errors of this module (HTTP and transport errors keep the domains of platform/net):
// a body that is not the expected Atom document, an entry that cannot be written, or a
// request that cannot be made (a delete without an edit link).
inline constexpr const char* kParseErrorDomain = "platform.gdata.Parse";
inline constexpr const char* kRequestErrorDomain = "platform.gdata.Request";
// kRequestErrorDomain code of a request whose address the service's address filter refused.
inline constexpr int kRefusedAddressErrorCode = 3;

} // namespace platform::gdata
