#pragma once

#include "core/PreferenceTable.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kinora {

// Reads and writes the keys of the preference table in the standard preferences store,
// with the table's defaults. Every getter reads the store afresh; a getter whose key has
// a stored default writes it back and flushes when it finds the key absent. Every setter
// writes and flushes at once. Safe from any thread (the store serialises access).
class Preferences {
public:
    // The stored value, or the key's default (stored first where the table says so).
    static platform::Value objectForKey(const std::string& key);
    static bool boolForKey(const std::string& key) { return objectForKey(key).boolValue(); }
    static std::int64_t integerForKey(const std::string& key) { return objectForKey(key).integerValue(); }
    static std::string stringForKey(const std::string& key) { return objectForKey(key).stringValue(); }

    static void setObject(platform::Value, const std::string& key);
    static void setBool(bool value, const std::string& key) { setObject(value, key); }
    static void setInteger(std::int64_t value, const std::string& key) { setObject(value, key); }
    static void setString(const std::string& value, const std::string& key) { setObject(value, key); }
    // Absent afterwards; the key's default applies again.
    static void removeObject(const std::string& key);

    // Hidden keys (secrets) are shown only as set or not set. Their owner may keep them
    // outside the store and tells, through this check, whether a value is kept.
    static void setHiddenValueCheck(const std::string& key, std::function<bool()> isSet);
    // The owner's check when there is one; otherwise whether the store holds the key.
    static bool hiddenValueIsSet(const std::string& key);

    // Parses text typed by a user for a key ("YES", "no", "3", a name), checking type
    // and range. Refuses keys outside the table and keys with their own commands.
    static platform::Result<platform::Value> parseUserValue(const std::string& key, const std::string& text);
};

} // namespace kinora
