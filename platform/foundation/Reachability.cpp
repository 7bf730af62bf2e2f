/*
 * Decides whether local Wi-Fi is reachable by scanning the interface directories under a sysfs
 * root for a wireless interface that is up with a carrier, unless an override forces the answer.
 * create() stores the first answer in m_lastAnswer, and refresh() compares each new answer with it
 * under m_mutex, posting the change notification only when they differ. startNotifier() opens a
 * route netlink socket and an eventfd and starts a watcher thread that wakes on link or address
 * events and queues refresh() on the main run loop through a weak pointer. stopNotifier() signals
 * the eventfd and joins the thread.
 */
#include "platform/foundation/Reachability.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// A missing or unreadable file yields an empty string, which matches neither "up", "unknown" nor
// "1", so that interface counts as down.
std::string readFirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// An unset variable, or any value other than exactly "up" or "down" (case matters), gives nullopt,
// which leaves the real link state in charge.
std::optional<bool> environmentOverride()
{
    const char* value = std::getenv("KINORA_WIFI");
    if (!value)
        return std::nullopt;
    const std::string text(value);
    if (text == "up")
        return true;
    if (text == "down")
        return false;
    return std::nullopt;
}

} // namespace

std::shared_ptr<Reachability> Reachability::reachabilityForLocalWiFi()
{
    return create("/sys/class/net");
}

std::shared_ptr<Reachability> Reachability::create(std::filesystem::path sysfsRoot)
{
    std::shared_ptr<Reachability> monitor(new Reachability(std::move(sysfsRoot)));
    // Seeds the last answer so that a later refresh() posts only when the state differs from the
    // state at creation.
    monitor->m_lastAnswer = monitor->isReachable();
    return monitor;
}

Reachability::Reachability(std::filesystem::path sysfsRoot)
    : m_sysfsRoot(std::move(sysfsRoot))
{
    // Read once here; setReachableForTesting() may replace it later, and nullopt also drops the
    // environment override.
    m_override = environmentOverride();
}

Reachability::~Reachability()
{
    stopNotifier();
}

bool Reachability::readWirelessLinkUp() const
{
    std::error_code error;
    // With an error code nothing throws: a missing or unreadable root gives no entries, so the
    // answer is false.
    for (const auto& entry : std::filesystem::directory_iterator(m_sysfsRoot, error)) {
        const auto& interface = entry.path();
        // An interface counts as wireless when its directory holds a wireless or phy80211 entry;
        // all other interfaces are skipped.
        const bool wireless = std::filesystem::exists(interface / "wireless", error) || std::filesystem::exists(interface / "phy80211", error);
        if (!wireless)
            continue;
        const auto state = readFirstLine(interface / "operstate");
        const bool carrier = readFirstLine(interface / "carrier") == "1";
        // The first interface that is up or "unknown" and whose carrier reads exactly "1" makes
        // the answer true.
        if ((state == "up" || state == "unknown") && carrier)
            return true;
    }
    return false;
}

bool Reachability::isReachable() const
{
    {
        std::lock_guard lock(m_mutex);
        if (m_override)
            return *m_override;
    }
    return readWirelessLinkUp();
}

void Reachability::refresh()
{
    // isReachable() takes m_mutex itself, and std::mutex is not recursive, so it must be called
    // before this lock is taken.
    const bool answer = isReachable();
    {
        std::lock_guard lock(m_mutex);
        if (answer == m_lastAnswer)
            return;
        m_lastAnswer = answer;
    }
    // Posted after the lock is released, so observers may call back into this object without
    // blocking on m_mutex.
    NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, this);
}

void Reachability::setReachableForTesting(std::optional<bool> reachable)
{
    {
        std::lock_guard lock(m_mutex);
        m_override = reachable;
    }
    // Because refresh() compares with the last answer, forcing the value already reported posts
    // nothing.
    refresh();
}

bool Reachability::startNotifier()
{
    // When a watcher is already running, a second call does nothing and reports success.
    if (m_watcher.joinable())
        return true;
    const int netlinkSocket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (netlinkSocket < 0)
        return false;
    sockaddr_nl address {};
    address.nl_family = AF_NETLINK;
    // Subscribes to link changes and to IPv4 and IPv6 address changes.
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(netlinkSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(netlinkSocket);
        return false;
    }
    // The eventfd lets stopNotifier() wake the blocked poll(). If it cannot be created, the
    // netlink socket is closed before returning.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_wakeFd < 0) {
        ::close(netlinkSocket);
        return false;
    }
    // Copied so the thread gets the descriptor by value instead of reading the member.
    const int wakeFd = m_wakeFd;
    // stopNotifier(), called at the latest by the destructor, joins the thread, so it
    // never outlives this object.
    m_watcher = std::thread([this, netlinkSocket, wakeFd] { watch(netlinkSocket, wakeFd); });
    return true;
}

void Reachability::watch(int netlinkSocket, int wakeFd)
{
    // Runs on the watcher thread; stopNotifier() joins it before this object goes away.
    std::weak_ptr<Reachability> weakThis = weak_from_this();
    char buffer[8192];
    for (;;) {
        // Rebuilt on each pass because poll() writes revents into the array.
        pollfd fds[2] = { { netlinkSocket, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
        // A timeout of -1 blocks until an event arrives. An interrupted call retries, and any
        // other poll error ends the thread.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Any event on the eventfd stops the loop, even when netlink data is waiting too.
        if (fds[1].revents)
            break;
        if (fds[0].revents & POLLIN) {
            // The message contents do not matter: any link or address event re-reads the state.
            while (::recv(netlinkSocket, buffer, sizeof buffer, MSG_DONTWAIT) > 0) { }
            // If the last shared owner is gone by the time the main loop runs this, the lock fails
            // and nothing happens.
            RunLoop::performOnMain([weakThis] {
                if (auto self = weakThis.lock())
                    self->refresh();
            });
        }
    }
    ::close(netlinkSocket);
}

void Reachability::stopNotifier()
{
    if (!m_watcher.joinable())
        return;
    // An eventfd write must be 8 bytes; any nonzero count makes it readable and wakes the
    // watcher's poll().
    const std::uint64_t one = 1;
    [[maybe_unused]] auto ignored = ::write(m_wakeFd, &one, sizeof one);
    // The eventfd is closed only after the join, so the watcher never polls a closed descriptor.
    m_watcher.join();
    ::close(m_wakeFd);
    // Reset so that a later startNotifier() creates a new eventfd.
    m_wakeFd = -1;
}

} // namespace platform
