/*
 * Picks the keychain backend once, lazily and under a mutex, and routes every item operation
 * through it. A probe error is passed on to the caller instead of falling back to files.
 */
#include "platform/auth/Keychain.h"

#include "platform/auth/FileKeychainBackend.h"
#include "platform/auth/SecretServiceKeychainBackend.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/Log.h"

namespace platform::auth {

Keychain& Keychain::shared()
{
    static Keychain keychain;
    return keychain;
}

std::filesystem::path Keychain::defaultFileDirectory()
{
    // The files live in a "keyring" directory next to the preferences file.
    return Directories::current().preferencesFile.parent_path() / "keyring";
}

void Keychain::setBackend(std::shared_ptr<KeychainBackend> backend)
{
    std::lock_guard lock(m_mutex);
    m_backend = std::move(backend);
}

Result<std::shared_ptr<KeychainBackend>> Keychain::backend()
{
    std::lock_guard lock(m_mutex);
    // Once chosen or set, the backend is reused without probing again.
    if (m_backend)
        return m_backend;
    auto availability = SecretServiceKeychainBackend::probe();
    // If the probe fails, m_backend stays empty, so the error is returned now and the next call
    // probes again.
    if (!availability)
        return availability.error();
    if (*availability == SecretServiceKeychainBackend::Availability::Available) {
        m_backend = std::make_shared<SecretServiceKeychainBackend>();
    } else {
        // Any answer other than Available selects the file backend.
        auto file = std::make_shared<FileKeychainBackend>(defaultFileDirectory());
        // Said when the first item is kept, which happens once per installation.
        file->setCreationObserver([](const std::filesystem::path& directory) {
            logLine("No keyring was found; the sign-in is kept in files only you can read, in " + directory.string());
        });
        m_backend = std::move(file);
    }
    return m_backend;
}

Result<std::optional<std::string>> Keychain::passwordForItem(const std::string& itemName)
{
    auto chosen = backend();
    if (!chosen)
        return chosen.error();
    return (*chosen)->find(itemName);
}

Status Keychain::setPasswordForItem(const std::string& itemName, const std::string& secret)
{
    auto chosen = backend();
    if (!chosen)
        return chosen.error();
    return (*chosen)->store(itemName, secret);
}

Status Keychain::removeItem(const std::string& itemName)
{
    auto chosen = backend();
    if (!chosen)
        return chosen.error();
    return (*chosen)->remove(itemName);
}

std::string Keychain::describeItem(const std::string& itemName)
{
    auto chosen = backend();
    // If no backend can be chosen, a generic description is used so that messages still read.
    return chosen ? (*chosen)->describe(itemName) : std::string("the keyring");
}

} // namespace platform::auth
