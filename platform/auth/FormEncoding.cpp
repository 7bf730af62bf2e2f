#include "platform/auth/FormEncoding.h"

namespace platform::auth {

std::string percentEncoded(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xf];
        }
    }
    return encoded;
}

std::string formEncoded(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::string form;
    for (const auto& [name, value] : pairs) {
        if (!form.empty())
            form += '&';
        form += percentEncoded(name) + '=' + percentEncoded(value);
    }
    return form;
}

} // namespace platform::auth
