#include "platform/foundation/Locale.h"

#include <unicode/locid.h>

#include <mutex>

namespace platform {

namespace {

std::mutex g_localeMutex;
std::string g_identifier; // guarded by g_localeMutex; empty: the device's locale

} // namespace

std::string Locale::currentIdentifier()
{
    std::lock_guard lock(g_localeMutex);
    if (!g_identifier.empty())
        return g_identifier;
    // Without a locale set (LANG=C), ICU's default is en_US_POSIX, which writes numbers
    // without grouping and dates in a raw form no user chose; such a device reads as en_US.
    const std::string name = icu::Locale::getDefault().getName();
    if (name.empty() || name == "en_US_POSIX" || name == "c" || name == "C")
        return "en_US";
    return name;
}

void Locale::setCurrentIdentifier(const std::string& identifier)
{
    std::lock_guard lock(g_localeMutex);
    g_identifier = identifier;
}

ScopedLocale::ScopedLocale(const std::string& identifier)
{
    {
        std::lock_guard lock(g_localeMutex);
        m_previous = g_identifier;
    }
    Locale::setCurrentIdentifier(identifier);
}

ScopedLocale::~ScopedLocale()
{
    Locale::setCurrentIdentifier(m_previous);
}

} // namespace platform
