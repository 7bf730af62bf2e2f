#pragma once

#include "platform/auth/KeychainBackend.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace platform::auth {

// The keychain: secrets by item name. The backend is the desktop's keyring (Secret
// Service) when one answers, otherwise private files beside the preferences; the
// first item kept without a keyring says so once in the log. A keyring that exists but
// refuses or stays locked is reported, never bypassed for the file. Main thread only.
class Keychain {
public:
    static Keychain& shared();

    Result<std::optional<std::string>> passwordForItem(const std::string& itemName);
    Status setPasswordForItem(const std::string& itemName, const std::string& secret);
    Status removeItem(const std::string& itemName);

    // Where items would go: "the keyring (Secret Service)" or "the file ...".
    std::string describeItem(const std::string& itemName);

    // The directory of the file backend (default: "keyring" beside the preferences file).
    static std::filesystem::path defaultFileDirectory();

    // Tests (which have no session bus) and callers with their own choice set the
    // backend; nullptr returns to choosing on first use.
    void setBackend(std::shared_ptr<KeychainBackend>);

private:
    Result<std::shared_ptr<KeychainBackend>> backend();

    std::mutex m_mutex;
    std::shared_ptr<KeychainBackend> m_backend; // guarded by m_mutex
};

} // namespace platform::auth
