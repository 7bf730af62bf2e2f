#pragma once

#include <string>

namespace platform {

// The locale that number and date formatters follow: the device's (ICU's default,
// taken from LANG / LC_ALL; en_US when none is set) unless a program or a test sets another identifier
// ("de_DE", "en_US"). Thread-safe.
class Locale {
public:
    static std::string currentIdentifier();
    // An empty identifier returns to the device's locale.
    static void setCurrentIdentifier(const std::string&);
};

// Sets the current locale for the life of the guard (tests).
class ScopedLocale {
public:
    explicit ScopedLocale(const std::string& identifier);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    std::string m_previous;
};

} // namespace platform
