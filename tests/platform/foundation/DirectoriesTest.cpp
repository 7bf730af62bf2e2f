/*
 * Checks the order Directories::resolve follows: an explicit path first, then KINORA_HOME, then
 * the XDG variables with HOME-based defaults.
 */
#include "platform/foundation/Directories.h"
#include "tests/support/ScopedEnvironment.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

using kinora::testing::ScopedEnvironment;

TEST(Directories, ChoosesHomeOptionThenEnvironmentThenXdg)
{
    ScopedEnvironment kinoraHome("KINORA_HOME", "/tmp/from-env");
    ScopedEnvironment data("XDG_DATA_HOME", "/xdg/data");
    ScopedEnvironment cache("XDG_CACHE_HOME", "relative/ignored");
    ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
    ScopedEnvironment home("HOME", "/home/user");

    const auto fromOption = Directories::resolve(std::filesystem::path("/tmp/opt"));
    EXPECT_EQ(fromOption.documents, "/tmp/opt/Documents");
    EXPECT_EQ(fromOption.caches, "/tmp/opt/Caches");
    EXPECT_EQ(fromOption.preferencesFile, "/tmp/opt/Preferences.plist");

    EXPECT_EQ(Directories::resolve().documents, "/tmp/from-env/Documents");

    ::unsetenv("KINORA_HOME");
    const auto xdg = Directories::resolve();
    EXPECT_EQ(xdg.documents, "/xdg/data/kinora");
    // The relative XDG_CACHE_HOME is ignored, and the unset XDG_CONFIG_HOME falls back under HOME.
    EXPECT_EQ(xdg.caches, "/home/user/.cache/kinora");
    EXPECT_EQ(xdg.preferencesFile, "/home/user/.config/kinora/Preferences.plist");
}
