/*
 * Tests YCRegionService built on the bundled region.plist. The name table loads sorted, and
 * setRegion stores the choice in the defaults under keys::kRegion. It posts a change notification
 * only when the value differs. Lookups match a name or a code in any case.
 */
#include "core/PreferenceKeys.h"
#include "core/YCApplication.h"
#include "core/YCRegionService.h"

#include "platform/foundation/Directories.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace kinora;

class YCRegionServiceTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so environment exists before service reads its table
    // and before the observer is added.
    YCRegionServiceTest()
        : service(platform::resourceDirectory() / "region.plist")
    {
        token = platform::NotificationCenter::defaultCenter().addObserver(KNRegionServiceRegionDidChangeNofitiation,
            [this](const platform::Notification&) { ++posts; }, &YCApplication::shared());
    }
    kinora::testing::AppEnvironment environment;
    YCRegionService service;
    platform::ObserverToken token;
    int posts = 0;
};

TEST_F(YCRegionServiceTest, TableIsLoadedAndSorted)
{
    ASSERT_FALSE(service.keys().empty());
    EXPECT_TRUE(std::is_sorted(service.keys().begin(), service.keys().end()));
    EXPECT_EQ(service.regionDict().at("Germany").stringValue(), "DE");
}

TEST_F(YCRegionServiceTest, ChangesAreStoredAndAnnouncedOnlyWhenDifferent)
{
    EXPECT_EQ(service.region(), std::nullopt);
    EXPECT_EQ(service.regionCode(), std::nullopt);

    service.setRegion(std::nullopt); // no region while none is chosen: still announced
    EXPECT_EQ(posts, 1);
    service.setRegion("Germany");
    EXPECT_EQ(posts, 2);
    service.setRegion("Germany");
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(service.regionCode(), "DE");

    // Reading the defaults back from storage shows the choice survives a reopen.
    environment.reopenDefaults();
    EXPECT_EQ(service.region(), "Germany");
    service.setRegion(std::nullopt);
    EXPECT_EQ(posts, 3);
    environment.reopenDefaults();
    // Clearing the region removes the key instead of storing an empty value.
    EXPECT_FALSE(environment.defaults().hasKey(keys::kRegion));
}

TEST_F(YCRegionServiceTest, StaleRegionNameHasNoCode)
{
    environment.defaults().setObject("Atlantis", keys::kRegion);
    EXPECT_EQ(service.region(), "Atlantis");
    // region() returns the stored name as it is; a name missing from the table simply has no code.
    EXPECT_EQ(service.regionCode(), std::nullopt);
}

TEST_F(YCRegionServiceTest, FindsARegionByNameOrCodeInAnyCase)
{
    // Only a whole name or a whole code matches, so D and the empty string find nothing.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        { "Germany", "Germany" }, { "DE", "Germany" }, { "de", "Germany" }, { "germany", "Germany" }, { "United States", "United States" },
        { "us", "United States" }, { "Atlantis", std::nullopt }, { "", std::nullopt }, { "D", std::nullopt },
    };
    for (const auto& [input, name] : cases)
        EXPECT_EQ(service.regionNamed(input), name) << input;
}
