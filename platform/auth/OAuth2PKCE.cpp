/*
 * Produces the PKCE values with OpenSSL: random bytes and the verifier's SHA-256 digest both
 * become unpadded base64url text through base64Url.
 */
#include "platform/auth/OAuth2PKCE.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <vector>

namespace platform::auth {

std::string OAuth2PKCE::base64Url(const unsigned char* data, std::size_t length)
{
    // EVP_EncodeBlock writes 4 characters per started 3-byte group plus a terminating NUL. For 32
    // bytes that is 44 characters and the NUL, and the resize below drops the NUL.
    std::string encoded(4 * ((length + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), data, static_cast<int>(length));
    encoded.resize(static_cast<std::size_t>(written));
    for (auto& c : encoded) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    // 32 bytes encode to 44 characters ending in one '=', leaving 43 once the padding is stripped.
    while (!encoded.empty() && encoded.back() == '=')
        encoded.pop_back();
    return encoded;
}

std::string OAuth2PKCE::s256Challenge(const std::string& verifier)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return base64Url(digest, sizeof digest);
}

Result<std::string> OAuth2PKCE::randomToken(std::size_t bytes)
{
    std::vector<unsigned char> random(bytes);
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1)
        return Error("OAuth2", -1, "No random numbers are available");
    return base64Url(random.data(), random.size());
}

Result<OAuth2PKCE> OAuth2PKCE::generate()
{
    // 32 random bytes give the 43-character verifier. A failing random generator ends generation
    // with its error.
    auto verifier = randomToken(32);
    if (!verifier)
        return verifier.error();
    return OAuth2PKCE { *verifier, s256Challenge(*verifier) };
}

} // namespace platform::auth
