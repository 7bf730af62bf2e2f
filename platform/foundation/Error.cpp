/*
 * Builds error values whose display text lives in userInfo under kLocalizedDescriptionKey, falling
 * back to a sentence built from domain and code.
 */
#include "platform/foundation/Error.h"

namespace platform {

Error::Error(std::string domain, long code, std::string description, Dictionary userInfo)
    : m_domain(std::move(domain))
    , m_code(code)
    , m_userInfo(std::move(userInfo))
{
    // A non-empty description overrides one already in the passed userInfo.
    if (!description.empty())
        m_userInfo[kLocalizedDescriptionKey] = std::move(description);
}

std::string Error::localizedDescription() const
{
    if (auto it = m_userInfo.find(kLocalizedDescriptionKey); it != m_userInfo.end() && it->second.asString())
        return *it->second.asString();
    // e.g. domain "FileSystem", code 2 ends "(FileSystem error 2.)".
    return "The operation couldn't be completed. (" + m_domain + " error " + std::to_string(m_code) + ".)";
}

} // namespace platform
