#include "app/commands/KinoraCommandLine.h"
#include "platform/ui/Image.h"
#include "tests/ui/UiTestEnvironment.h"
#include "ui/commands/UiCommands.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kinora;

namespace {

TEST(UiCommandsTest, SnapshotDrawsARegisteredScreenAtDeviceSize)
{
    kinora::testing::UiTestEnvironment env;
    struct Case {
        std::string device;
        int width;
        int height;
    };
    for (const Case& c : { Case { "phone", 640, 1136 }, Case { "tablet", 768, 1024 } }) {
        KinoraCommandLine commandLine;
        registerUiCommands(commandLine.registry());
        std::ostringstream out, err;
        const auto file = env.app.home() / ("playback-" + c.device + ".png");
        const int status = commandLine.run({ "--home", env.app.home().string(), "snapshot", "--device", c.device, "KNSettingsPlaybackViewController", "--out", file.string() }, out, err);
        ASSERT_EQ(status, 0) << err.str();
        auto image = platform::ui::Image::imageWithContentsOfFile(file);
        ASSERT_TRUE(image.ok());
        EXPECT_EQ((*image)->pixelWidth(), c.width);
        EXPECT_EQ((*image)->pixelHeight(), c.height);
    }
}

TEST(UiCommandsTest, AnUnknownScreenIsAUsageError)
{
    kinora::testing::UiTestEnvironment env;
    KinoraCommandLine commandLine;
    registerUiCommands(commandLine.registry());
    std::ostringstream out, err;
    const int status = commandLine.run({ "--home", env.app.home().string(), "snapshot", "NoSuchScreen", "--out", (env.app.home() / "x.png").string() }, out, err);
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.str().find("no screen named NoSuchScreen"), std::string::npos) << err.str();
}

} // namespace
