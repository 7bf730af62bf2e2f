/*
 * Tests the reachability monitor against a fake interface tree built in a temporary directory. It
 * is reachable only when a wireless interface is up with carrier, and it posts a change
 * notification only when its answer changes. A testing override and an environment variable can
 * force the answer. Its change watcher opens two descriptors while it runs and closes them on stop
 * or destruction.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Reachability.h"

#include "tests/support/AppEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace platform;

class ReachabilityTest : public ::testing::Test {
protected:
    // Writes the files the monitor reads for one interface: a "wireless" subdirectory marks it
    // wireless, and "operstate" and "carrier" hold its state and 1 or 0. Calling it again for the
    // same name overwrites both files.
    void addInterface(const std::string& name, bool wireless, const std::string& state, bool carrier)
    {
        const auto dir = sysfs.path() / name;
        std::filesystem::create_directories(dir);
        if (wireless)
            std::filesystem::create_directories(dir / "wireless");
        std::ofstream(dir / "operstate") << state << "\n";
        std::ofstream(dir / "carrier") << (carrier ? "1" : "0") << "\n";
    }
    kinora::testing::AppEnvironment environment;
    kinora::testing::TemporaryDirectory sysfs;
};

TEST_F(ReachabilityTest, ReachableOnlyWithAWirelessLinkUpWithCarrier)
{
    ::unsetenv("KINORA_WIFI");
    // The variable is cleared so the answer comes from the files alone. A wired interface that is
    // up with carrier must not count.
    addInterface("eth0", false, "up", true);
    addInterface("wlan0", true, "down", false);
    auto monitor = Reachability::create(sysfs.path());
    EXPECT_FALSE(monitor->isReachable());

    int notifications = 0;
    // The monitor is passed as the sender, so only notifications from this monitor reach the
    // counter.
    auto token = NotificationCenter::defaultCenter().addObserver(kReachabilityChangedNotification,
        [&](const Notification&) { ++notifications; }, monitor.get());
    addInterface("wlan0", true, "up", true);
    // refresh() rereads the files; the changed wlan0 files make the answer change once.
    monitor->refresh();
    EXPECT_TRUE(monitor->isReachable());
    EXPECT_EQ(notifications, 1);
    monitor->refresh(); // unchanged: no second notification
    EXPECT_EQ(notifications, 1);
}

TEST_F(ReachabilityTest, OverrideForcesTheAnswerAndAnnouncesChanges)
{
    ::unsetenv("KINORA_WIFI");
    addInterface("wlan0", true, "up", true);
    auto monitor = Reachability::create(sysfs.path());
    int notifications = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(kReachabilityChangedNotification,
        [&](const Notification&) { ++notifications; });
    // The first override changes the answer and notifies. Repeating false notifies nothing, and
    // clearing the override returns to the files' answer and notifies again, giving 2.
    monitor->setReachableForTesting(false);
    EXPECT_FALSE(monitor->isReachable());
    monitor->setReachableForTesting(false);
    monitor->setReachableForTesting(std::nullopt);
    EXPECT_TRUE(monitor->isReachable());
    EXPECT_EQ(notifications, 2);

    ::setenv("KINORA_WIFI", "down", 1);
    // With the variable set to "down", a fresh monitor reports unreachable even though the files
    // show wlan0 up with carrier.
    EXPECT_FALSE(Reachability::create(sysfs.path())->isReachable());
    ::unsetenv("KINORA_WIFI");
}

namespace {

// Descriptors this process holds open.
std::size_t openDescriptors()
{
    // The iterator's own directory descriptor is counted in every call, so it cancels out when
    // counts are compared.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace

TEST_F(ReachabilityTest, NotifierStartsAndStopsCleanly)
{
    auto monitor = Reachability::create(sysfs.path());
    const std::size_t before = openDescriptors();
    if (!monitor->startNotifier())
        GTEST_SKIP() << "no rtnetlink socket in this sandbox";
    // The watcher holds a netlink socket and a wake-up descriptor while it runs.
    EXPECT_EQ(openDescriptors(), before + 2);
    EXPECT_TRUE(monitor->startNotifier()); // already running: no second watcher
    EXPECT_EQ(openDescriptors(), before + 2);
    monitor->stopNotifier();
    EXPECT_EQ(openDescriptors(), before);
    // It starts again after a stop, and the destructor stops it.
    EXPECT_TRUE(monitor->startNotifier());
    monitor.reset();
    EXPECT_EQ(openDescriptors(), before);
}
