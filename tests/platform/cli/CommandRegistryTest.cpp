#include "platform/cli/CommandRegistry.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace platform::cli;

TEST(CommandRegistry, RunsTheInnermostCommandAndMapsErrorsToUsage)
{
    CommandRegistry registry("tool", "A tool");
    std::string got;
    auto* group = registry.addCommand("group", "A group", nullptr);
    auto* leaf = registry.addCommand("leaf", "A leaf", [&](CommandContext& context) {
        context.out() << "leaf:" << got;
        return kSuccess;
    }, group);
    leaf->add_option("VALUE", got)->required();
    registry.addCommand("fails", "Fails", [](CommandContext& context) { return context.fail("it broke"); });

    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        { { "group", "leaf", "x" }, kSuccess, "leaf:x", "" },
        { { "group", "leaf" }, kUsage, "", "tool: " },
        { { "group" }, kUsage, "", "needs a subcommand" },
        { {}, kUsage, "", "no command given" },
        { { "nope" }, kUsage, "", "not expected" },
        { { "fails" }, kFailure, "", "kinora: it broke\n" },
        { { "group", "leaf", "--help" }, kSuccess, "VALUE", "" },
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        got.clear();
        EXPECT_EQ(registry.run(c.arguments, out, err), c.status) << ::testing::PrintToString(c.arguments);
        EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
        const std::string errors = err.str();
        if (c.status != kSuccess)
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        if (c.err != "tool: ")
            EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    }
}
