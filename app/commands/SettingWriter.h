#pragma once

#include "platform/foundation/Value.h"

#include <string>

namespace kinora {

// Writes a setting a user typed (checked by Preferences::parseUserValue) through the
// accessor of the key's owner, so that it has the effects the owner's screen gives it:
// turning the history on again forgets the old history, a new region is announced, the
// download manager of this process re-reads its limits and network rule. When start-up
// has run in this process the owners' services are the application delegate's; the
// history otherwise opens the store for this one change, as the history commands do.
// Keys without an accessor of their own are written and flushed. Main thread only.
class SettingWriter {
public:
    static void write(const std::string& key, const platform::Value&);
};

} // namespace kinora
