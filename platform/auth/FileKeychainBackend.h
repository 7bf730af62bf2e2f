#pragma once

#include "platform/auth/KeychainBackend.h"

#include <filesystem>
#include <functional>

namespace platform::auth {

// Keeps each item in a file of its own in a directory that only the user may enter
// (0700). A file is readable only by the user (0600), replaced atomically (written
// beside the target with O_EXCL, then renamed over it), and refused when its
// directory or the file is reachable by anybody else.
class FileKeychainBackend final : public KeychainBackend {
public:
    explicit FileKeychainBackend(std::filesystem::path directory) : m_directory(std::move(directory)) {}

    // Called once when the directory is created (the first item kept on this installation).
    void setCreationObserver(std::function<void(const std::filesystem::path&)> observer) { m_creationObserver = std::move(observer); }

    Result<std::optional<std::string>> find(const std::string& itemName) override;
    Status store(const std::string& itemName, const std::string& secret) override;
    Status remove(const std::string& itemName) override;
    std::string describe(const std::string& itemName) const override;

    const std::filesystem::path& directory() const { return m_directory; }

private:
    Result<std::filesystem::path> itemPath(const std::string& itemName) const;
    // Creates the directory (0700) when missing; refuses one that others can enter.
    Status prepareDirectory() const;

    const std::filesystem::path m_directory;
    std::function<void(const std::filesystem::path&)> m_creationObserver;
};

} // namespace platform::auth
