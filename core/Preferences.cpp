/*
 * Implements Preferences over the platform's standard user-defaults store. Reads fall back to the
 * table's default functions, storing the default when the key's policy says so, and writes and
 * removals flush at once. parseUserValue turns typed text into a Value of the key's type after
 * checking the key's definition. Owners of hidden keys can register a check in a process-wide map
 * guarded by a mutex.
 */
#include "core/Preferences.h"

#include "core/PreferenceKeys.h"
#include "core/YCRegionService.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

namespace kinora {

namespace {

constexpr const char* kDomain = "Preferences";

std::mutex g_hiddenChecksMutex;
// Holds at most one check per key; registering again for the same key replaces the earlier check.
std::map<std::string, std::function<bool()>> g_hiddenChecks; // guarded by g_hiddenChecksMutex

} // namespace

void Preferences::setHiddenValueCheck(const std::string& key, std::function<bool()> isSet)
{
    std::lock_guard lock(g_hiddenChecksMutex);
    g_hiddenChecks[key] = std::move(isSet);
}

bool Preferences::hiddenValueIsSet(const std::string& key)
{
    // The check is copied out and called after the lock is released, so a check that itself
    // registers or queries hidden checks cannot deadlock, and a slow check blocks no other caller.
    std::function<bool()> check;
    {
        std::lock_guard lock(g_hiddenChecksMutex);
        if (auto it = g_hiddenChecks.find(key); it != g_hiddenChecks.end())
            check = it->second;
    }
    // Without a registered check, a hidden key counts as set whenever the store holds any value
    // for it.
    return check ? check() : platform::UserDefaults::standardUserDefaults().hasKey(key);
}

platform::Value Preferences::objectForKey(const std::string& key)
{
    auto& store = platform::UserDefaults::standardUserDefaults();
    platform::Value stored = store.objectForKey(key);
    // Any stored value wins, whatever its type; only an absent key falls through to the default.
    if (!stored.isNone())
        return stored;
    const PreferenceDefinition* definition = findPreference(key);
    if (!definition)
        return {};
    platform::Value fallback = definition->defaultValue();
    // An empty default is never stored, so it is computed afresh on each read until it yields a
    // value.
    if (definition->policy == DefaultPolicy::StoredOnFirstRead && !fallback.isNone()) {
        store.setObject(fallback, key);
        store.synchronize();
    }
    return fallback;
}

void Preferences::setObject(platform::Value value, const std::string& key)
{
    auto& store = platform::UserDefaults::standardUserDefaults();
    store.setObject(std::move(value), key);
    store.synchronize();
}

void Preferences::removeObject(const std::string& key)
{
    auto& store = platform::UserDefaults::standardUserDefaults();
    store.removeObject(key);
    store.synchronize();
}

platform::Result<platform::Value> Preferences::parseUserValue(const std::string& key, const std::string& text)
{
    const PreferenceDefinition* definition = findPreference(key);
    if (!definition)
        return platform::Error(kDomain, 1, "unknown setting \"" + key + "\" (see `settings list`)");
    if (definition->settable == UserSettable::No) {
        // The note is read as a C string, and an empty note adds no hint. For example, the
        // language key gives "cannot be set here (use `kinora language`)".
        std::string hint = *definition->note ? std::string(" (") + definition->note + ")" : std::string();
        return platform::Error(kDomain, 2, "setting \"" + key + "\" cannot be set here" + hint);
    }
    switch (definition->type) {
    case PreferenceType::Boolean: {
        // Matching is case-insensitive: "YES", "On" and "TRUE" all give true, and any word outside
        // the two lists is refused.
        const std::string word = platform::asciiLowercased(text);
        if (word == "yes" || word == "true" || word == "1" || word == "on")
            return platform::Value(true);
        if (word == "no" || word == "false" || word == "0" || word == "off")
            return platform::Value(false);
        return platform::Error(kDomain, 3, "\"" + key + "\" takes a boolean (YES or NO), not \"" + text + "\"");
    }
    case PreferenceType::Integer: {
        std::int64_t number;
        // Quality names are tried first, but only for keys whose maximum is 3, so "720p" gives 2
        // there. For any other integer key, "720p" goes on to number parsing and is refused.
        if (auto code = qualityCode(text); code && definition->maximum == 3) {
            number = *code; // quality keys also accept their names
        } else {
            char* end = nullptr;
            // errno is cleared so that an ERANGE left by an earlier call is not read as an
            // overflow of this text.
            errno = 0;
            const long long parsed = std::strtoll(text.c_str(), &end, 10);
            // strtoll must consume the whole text, so "3x" stops at 'x' and is refused. Empty text
            // is checked on its own, because strtoll leaves end on its terminator.
            if (text.empty() || *end || errno == ERANGE)
                return platform::Error(kDomain, 3, "\"" + key + "\" takes an integer, not \"" + text + "\"");
            number = parsed;
        }
        // Bounds apply only where the table sets them. For example, the parallel-download key
        // takes 1 to 5, so "7" is refused; a side without a bound prints INT64_MIN or INT64_MAX.
        if ((definition->minimum && number < *definition->minimum) || (definition->maximum && number > *definition->maximum)) {
            return platform::Error(kDomain, 4, "\"" + key + "\" takes a value from " + std::to_string(definition->minimum.value_or(INT64_MIN))
                + " to " + std::to_string(definition->maximum.value_or(INT64_MAX)) + ", not " + text);
        }
        return platform::Value(number);
    }
    case PreferenceType::String:
        if (text.empty())
            return platform::Error(kDomain, 3, "\"" + key + "\" takes a non-empty text");
        // Refused here rather than by the store, so the user learns why.
        if (auto problem = platform::PropertyList::textProblem(text))
            return platform::Error(kDomain, 3, "\"" + key + "\" cannot hold " + *problem);
        // A region must be a key of the region service's dictionary.
        if (key == keys::kRegion && !YCRegionService::sharedInstance().regionDict().contains(text))
            return platform::Error(kDomain, 4, "unknown region \"" + text + "\" (see `region --list`)");
        return platform::Value(text);
    case PreferenceType::Dictionary:
    case PreferenceType::Array:
        // Dictionary and array keys cannot be set from text; they fall through to the same refusal
        // as keys that are not user-settable.
        break;
    }
    return platform::Error(kDomain, 2, "setting \"" + key + "\" cannot be set here");
}

} // namespace kinora
