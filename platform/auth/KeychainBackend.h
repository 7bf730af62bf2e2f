#pragma once

#include "platform/foundation/Result.h"

#include <optional>
#include <string>

namespace platform::auth {

// Where the keychain keeps its items: one secret per item name. Implementations are
// used from the main thread only.
class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;

    // The secret stored under the name; nothing when there is no such item.
    virtual Result<std::optional<std::string>> find(const std::string& itemName) = 0;
    // Replaces the item's secret.
    virtual Status store(const std::string& itemName, const std::string& secret) = 0;
    // Removes the item; success when there was none.
    virtual Status remove(const std::string& itemName) = 0;
    // A short description for messages ("the Secret Service", "the file /x/y").
    virtual std::string describe(const std::string& itemName) const = 0;
};

} // namespace platform::auth
