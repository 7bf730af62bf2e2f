#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

enum class PreferenceType { Boolean, Integer, String, Dictionary, Array };
enum class DefaultPolicy { NotStored, StoredOnFirstRead };
// Whether `kinora settings set` may write the key; the others have their own commands
// (language) or are bookkeeping of the program itself.
enum class UserSettable { Yes, No };
// Whether the value may be printed; a hidden key (a secret) is shown only as set or not.
enum class PreferenceVisibility { Shown, Hidden };

// One key of the preferences store: its type, its default when absent, whether a read
// stores that default, which class owns its accessors, and its valid range.
struct PreferenceDefinition {
    const char* key;
    PreferenceType type;
    DefaultPolicy policy;
    const char* owner;
    // The default when absent; None means "absent stays absent".
    std::function<platform::Value()> defaultValue;
    UserSettable settable { UserSettable::Yes };
    std::optional<std::int64_t> minimum {};
    std::optional<std::int64_t> maximum {};
    const char* note { "" };
    PreferenceVisibility visibility { PreferenceVisibility::Shown };
};

// Every key, in the order settings are listed.
const std::vector<PreferenceDefinition>& preferenceTable();
const PreferenceDefinition* findPreference(const std::string& key);

const char* preferenceTypeName(PreferenceType);

// Quality codes shared by playback and cache settings: 0 "240p" … 3 "1080p".
std::optional<std::string> qualityName(std::int64_t code);
std::optional<std::int64_t> qualityCode(const std::string& name);

// Whether the device is a tablet; decides the HD-mode default. The view toolkit sets it
// at start-up from the chosen device.
bool deviceIsTablet();
void setDeviceIsTablet(bool);

} // namespace kinora
