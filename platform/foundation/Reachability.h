#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

inline constexpr const char* kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

// Watches the local Wi-Fi link: reachable when a wireless interface is up with a
// carrier. Changes are learnt from rtnetlink link and address events on a watcher
// thread and announced on the main run loop as "kNetworkReachabilityChangedNotification"
// with this monitor as the object. Create and use on the main thread.
//
// For tests and the command line the answer can be forced: setReachableForTesting(), or
// the environment variable KINORA_WIFI set to "up" or "down".
class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    static std::shared_ptr<Reachability> reachabilityForLocalWiFi();
    // sysfsRoot: the directory holding the network interfaces ("/sys/class/net").
    static std::shared_ptr<Reachability> create(std::filesystem::path sysfsRoot);
    ~Reachability();

    bool startNotifier();
    void stopNotifier();

    // Whether the local Wi-Fi link is reachable now.
    bool isReachable() const;

    // Forces the answer (nullopt: back to the real state); posts the change notification
    // synchronously when the answer changes.
    void setReachableForTesting(std::optional<bool>);

    // Re-reads the interfaces and posts the notification if the answer changed.
    void refresh();

private:
    explicit Reachability(std::filesystem::path sysfsRoot);
    bool readWirelessLinkUp() const;
    void watch(int netlinkSocket, int wakeFd);

    const std::filesystem::path m_sysfsRoot;
    mutable std::mutex m_mutex;
    std::optional<bool> m_override; // guarded by m_mutex
    bool m_lastAnswer { false }; // guarded by m_mutex
    std::thread m_watcher;
    int m_wakeFd { -1 };
};

} // namespace platform
