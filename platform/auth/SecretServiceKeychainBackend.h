#pragma once

#include "platform/auth/KeychainBackend.h"

namespace platform::auth {

// Keeps items in the desktop's keyring through the Secret Service (libsecret), under
// the attribute "item" with the item name. A keyring that is locked and stays locked,
// or that refuses a request, is reported as an error.
class SecretServiceKeychainBackend final : public KeychainBackend {
public:
    enum class Availability { Available, NoKeyring };

    // Whether a Secret Service answers on the session bus. NoKeyring when there is no
    // session bus or nobody provides the service; an error when one exists but fails.
    static Result<Availability> probe();

    Result<std::optional<std::string>> find(const std::string& itemName) override;
    Status store(const std::string& itemName, const std::string& secret) override;
    Status remove(const std::string& itemName) override;
    std::string describe(const std::string& itemName) const override;
};

} // namespace platform::auth
