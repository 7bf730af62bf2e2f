#pragma once

#include "platform/foundation/Value.h"

#include <string>

namespace platform {

// The error object of the platform: a domain, a code and a userInfo dictionary whose
// "NSLocalizedDescription" entry, when present, is the text shown to the user.
class Error {
public:
    Error() = default;
    Error(std::string domain, long code, std::string description = {}, Dictionary userInfo = {});

    const std::string& domain() const { return m_domain; }
    long code() const { return m_code; }
    const Dictionary& userInfo() const { return m_userInfo; }
    Dictionary& userInfo() { return m_userInfo; }

    // The description for display: "NSLocalizedDescription" of userInfo, or a generic text.
    std::string localizedDescription() const;

private:
    std::string m_domain;
    long m_code { 0 };
    Dictionary m_userInfo;
};

inline constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";

} // namespace platform
