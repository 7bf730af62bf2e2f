/*
 * Checks that the system process launcher hands each argument to the program as it is, with no
 * shell in between, and that launching fails for a program that cannot be found or for an empty
 * argument list.
 */
#include "platform/foundation/ProcessLauncher.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The arguments reach the program as they are: text that a shell would run stays text.
TEST(ProcessLauncherTest, ArgumentsAreNeverSeenByAShell)
{
    kinora::testing::TemporaryDirectory dir;
    const auto odd = dir.path() / "a b; touch injected $(touch injected2)";
    // The whole odd path is one argument, so "touch" creates exactly that file. The test then
    // polls for it, because launch() can return before the child has run.
    auto started = platform::ProcessLauncher::system()->launch({ "touch", odd.string() });
    ASSERT_TRUE(started.ok()) << started.error().localizedDescription();
    ASSERT_TRUE(kinora::testing::waitUntil([&] { return std::filesystem::exists(odd); }));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "injected"));
    // This is checked in the current directory, where a shell running the command substitution
    // would have created it.
    EXPECT_FALSE(std::filesystem::exists("injected2"));
}

TEST(ProcessLauncherTest, AMissingProgramIsAnError)
{
    EXPECT_FALSE(platform::ProcessLauncher::system()->launch({ "kinora-no-such-program-here" }).ok());
    EXPECT_FALSE(platform::ProcessLauncher::system()->launch({}).ok());
}

} // namespace
