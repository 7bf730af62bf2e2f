/*
 * Routes a setting typed on the command line to the code that owns it, so that the write has the
 * same side effects as the owner's own screen. writers() builds a key-to-lambda table once, and
 * each lambda converts the Value to the type its owner takes. write() looks the key up and calls
 * that lambda; any key not in the table is stored as it is through Preferences. Three helpers
 * replay side effects: a changed download limit posts a notification, the Wi-Fi rule re-posts a
 * reachability change, and the history opens a store when no shared one exists.
 */
#include "app/commands/SettingWriter.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "app/YCAppDelegate.h"
#include "core/YCRegionService.h"
#include "core/YCSettings.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataHistoryService.h"
#include "cache/YCVideoDownloadService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/RunLoop.h"

#include <functional>
#include <map>

namespace kinora {

namespace {

using Writer = std::function<void(const platform::Value&)>;

// The shared store services exist only after start-up has run in this process; otherwise a store
// is created just for this call.
void setHistoryEnabled(bool enabled)
{
    auto services = StoreServices::shared();
    if (!services) {
        // The store belongs to the main thread; a command runs on the process's first one.
        (void)platform::RunLoop::main();
        // The main run loop is touched first so that it exists on this thread before the store
        // that belongs to it is created.
        services = StoreServices::create();
    }
    services.history->setEnabled(enabled);
}

// What the cache settings screen does after writing these keys.
void setMaxDownload(std::int64_t count)
{
    Preferences::setInteger(count, keys::kMaxDownload);
    platform::NotificationCenter::defaultCenter().post(YCSettingsMaxDownloadChangedNotification);
}

void setWifiOnly(bool wifiOnly)
{
    Preferences::setBool(wifiOnly, keys::kCacheInWiFiOnly);
    // The reachability notification goes out only when a delegate exists and has a Wi-Fi monitor,
    // with that monitor as its object; in a bare command process only the preference is written.
    const auto delegate = YCAppDelegate::sharedDelegate();
    if (const auto monitor = delegate ? delegate->reachWifi() : nullptr)
        platform::NotificationCenter::defaultCenter().post(platform::kReachabilityChangedNotification, monitor.get());
}

// The table is a function-local static, so it is built on the first call and shared by every later
// one; std::map keeps one writer per key.
const std::map<std::string, Writer>& writers()
{
    static const std::map<std::string, Writer> table {
        { keys::kPlaybackQuality, [](const platform::Value& v) { YCSettings::setPlaybackQuality(v.integerValue()); } },
        { keys::kAllowBackgroundVideo, [](const platform::Value& v) { YCSettings::setAllowBackgroundVideo(v.boolValue()); } },
        { keys::kAllowBackgroundLocalVideo, [](const platform::Value& v) { YCSettings::setAllowBackgroundLocalVideo(v.boolValue()); } },
        { keys::kQuickDownload, [](const platform::Value& v) { YCVideoDownloadService::setQuickDownload(v.boolValue()); } },
        { keys::kMaxDownload, [](const platform::Value& v) { setMaxDownload(v.integerValue()); } },
        { keys::kCacheInWiFiOnly, [](const platform::Value& v) { setWifiOnly(v.boolValue()); } },
        { keys::kHistoryEnabled, [](const platform::Value& v) { setHistoryEnabled(v.boolValue()); } },
        { keys::kRegion, [](const platform::Value& v) { YCRegionService::sharedInstance().setRegion(v.stringValue()); } },
    };
    return table;
}

} // namespace

void SettingWriter::write(const std::string& key, const platform::Value& value)
{
    // Both calls to writers() return the same static table, so comparing the iterator with end()
    // is valid.
    if (auto it = writers().find(key); it != writers().end())
        it->second(value);
    else
        Preferences::setObject(value, key);
}

} // namespace kinora
