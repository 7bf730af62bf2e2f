#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include "tests/support/TemporaryDirectory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;

class UserDefaultsTest : public ::testing::Test {
protected:
    kinora::testing::TemporaryDirectory directory;
    std::filesystem::path file() const { return directory.path() / "Preferences.plist"; }
};

TEST_F(UserDefaultsTest, SynchronizePersistsAcrossReopen)
{
    auto defaults = UserDefaults::open(file());
    defaults->setObject(std::int64_t { 5 }, "UserDefaultMaxDownload");
    defaults->setObject("Germany", "KN_KEY_REGION");
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_TRUE(defaults->synchronize());

    auto reopened = UserDefaults::open(file());
    EXPECT_EQ(reopened->objectForKey("UserDefaultMaxDownload").integerValue(), 5);
    EXPECT_EQ(reopened->valueForKey("KN_KEY_REGION").stringValue(), "Germany");

    reopened->removeObject("KN_KEY_REGION");
    reopened->synchronize();
    EXPECT_FALSE(UserDefaults::open(file())->hasKey("KN_KEY_REGION"));
    EXPECT_EQ(std::filesystem::status(file()).permissions() & std::filesystem::perms::others_read, std::filesystem::perms::none);
}

TEST_F(UserDefaultsTest, CorruptOrWrongFileIsKeptAsideAndDefaultsStartEmpty)
{
    for (const std::string contents : { std::string("<plist><dict><key>a</key>"), std::string("\x00\xff garbage", 10),
             PropertyList::serialize(Array { 1, 2 }) }) {
        std::ofstream(file(), std::ios::binary) << contents;
        std::vector<std::string> lines;
        std::shared_ptr<UserDefaults> defaults;
        {
            ScopedLogCapture capture([&](const std::string& line) { lines.push_back(line); });
            defaults = UserDefaults::open(file());
        }
        EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
        ASSERT_EQ(lines.size(), 1u);
        auto aside = file();
        aside += ".corrupt";
        EXPECT_TRUE(std::filesystem::exists(aside));
        defaults->setObject(true, "k");
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_TRUE(UserDefaults::open(file())->objectForKey("k").boolValue());
        std::filesystem::remove(file());
    }
}

TEST_F(UserDefaultsTest, ConcurrentWritersLeaveAValidFileWithEveryKey)
{
    auto defaults = UserDefaults::open(file());
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                defaults->setObject(std::int64_t { i }, "key" + std::to_string(t));
                defaults->synchronize();
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    auto reopened = UserDefaults::open(file());
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(reopened->objectForKey("key" + std::to_string(t)).integerValue(), 24);
}

TEST_F(UserDefaultsTest, FailedFlushIsReportedAndRetriedLater)
{
    const auto blocked = directory.path() / "not-a-directory";
    std::ofstream(blocked) << "x";
    auto defaults = UserDefaults::open(blocked / "Preferences.plist");
    defaults->setObject(true, "k");
    EXPECT_FALSE(defaults->synchronize());
    std::filesystem::remove(blocked);
    EXPECT_TRUE(defaults->synchronize());
}
