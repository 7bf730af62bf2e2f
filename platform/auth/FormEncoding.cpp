/*
 * Joins name and value pairs into form text, percent-encoding each side. For example,
 * {("a","1"),("b","2")} gives "a=1&b=2".
 */
#include "platform/auth/FormEncoding.h"

#include "platform/net/PercentEncoding.h"

namespace platform::auth {

std::string formEncoded(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::string form;
    for (const auto& [name, value] : pairs) {
        if (!form.empty())
            form += '&';
        form += net::percentEncoded(name) + '=' + net::percentEncoded(value);
    }
    return form;
}

} // namespace platform::auth
