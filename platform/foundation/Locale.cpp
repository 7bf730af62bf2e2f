#include "platform/foundation/Locale.h"

#include <unicode/locid.h>

#include <mutex>

namespace platform {

namespace {

std::mutex g_mutex;
std::string g_identifier; // guarded by g_mutex; empty: the device's locale

} // namespace

std::string Locale::currentIdentifier()
{
    std::lock_guard lock(g_mutex);
    if (!g_identifier.empty())
        return g_identifier;
    return icu::Locale::getDefault().getName();
}

void Locale::setCurrentIdentifier(const std::string& identifier)
{
    std::lock_guard lock(g_mutex);
    g_identifier = identifier;
}

ScopedLocale::ScopedLocale(const std::string& identifier)
{
    {
        std::lock_guard lock(g_mutex);
        m_previous = g_identifier;
    }
    Locale::setCurrentIdentifier(identifier);
}

ScopedLocale::~ScopedLocale()
{
    Locale::setCurrentIdentifier(m_previous);
}

} // namespace platform
