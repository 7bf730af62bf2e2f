#include "ui/commands/UiCommands.h"

#include "app/KNAppDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SdlWindowShell.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/YCAppearance.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/settings/YCSettingsScenes.h"

#include <cstdlib>

namespace kinora {

using namespace platform::ui;
using platform::cli::CommandContext;

namespace {

struct ScreenOptions {
    std::string device { "phone" };
    std::string screen;
    std::string out;
};

// What launch does before the first screen: language, look and scenes.
void prepareApplication()
{
    if (!YCAppDelegate::sharedDelegate()) {
        auto delegate = std::make_shared<KNAppDelegate>();
        YCAppDelegate::setSharedDelegate(delegate);
        delegate->initLocaleSystem();
    }
    YCAppearance::skinCustomStyles();
    KNScenes::registerScenes();
    registerSettingsScenes();
}

// The scene, inside the application's navigation controller unless it is a container.
std::shared_ptr<ViewController> makeScreen(const std::string& identifier)
{
    auto scene = KNScenes::instantiateScene(identifier);
    if (!scene)
        return nullptr;
    if (std::dynamic_pointer_cast<NavigationController>(scene) || std::dynamic_pointer_cast<TabBarController>(scene))
        return scene;
    return std::make_shared<YCNavigationController>(scene);
}

std::string sceneList()
{
    std::string list;
    registerSettingsScenes();
    for (const auto& name : { KNScenes::kCommonStoryboardPhone }) {
        for (const auto& id : Storyboard::storyboardWithName(name)->sceneIdentifiers())
            list += (list.empty() ? "" : ", ") + id;
    }
    return list;
}

int snapshot(CommandContext& context, const ScreenOptions& options)
{
    if (!Screen::configureByName(options.device))
        return context.fail("--device must be phone or tablet", platform::cli::kUsage);
    // A manual clock lets every opening animation finish before the picture is taken.
    auto clock = std::make_shared<platform::ManualClock>();
    platform::RunLoop::setMain(std::make_shared<platform::RunLoop>(clock));
    prepareApplication();
    auto screen = makeScreen(options.screen);
    if (!screen)
        return context.fail("no screen named " + options.screen + " (screens: " + sceneList() + ")", platform::cli::kUsage);
    TestDriver driver(clock.get());
    driver.setRootViewController(screen);
    driver.finishAnimations();
    if (auto written = driver.snapshot(options.out); !written)
        return context.fail(written.error().localizedDescription());
    const Rect bounds = Screen::mainScreen().bounds();
    const double scale = Screen::mainScreen().scale();
    if (context.json())
        context.emit({ { "screen", options.screen }, { "device", options.device }, { "file", options.out }, { "width", int(bounds.width() * scale) },
            { "height", int(bounds.height() * scale) } });
    else
        context.out() << "wrote " << options.out << " (" << int(bounds.width() * scale) << "x" << int(bounds.height() * scale) << ")\n";
    return platform::cli::kSuccess;
}

int openWindow(CommandContext& context, const ScreenOptions& options)
{
    if (!Screen::configureByName(options.device))
        return context.fail("--device must be phone or tablet", platform::cli::kUsage);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return context.fail("no display to open a window on (DISPLAY is not set); `kinora snapshot` draws without one");
    prepareApplication();
    auto screen = makeScreen(options.screen.empty() ? "KNSettingsPlaybackViewController" : options.screen);
    if (!screen)
        return context.fail("no screen named " + options.screen + " (screens: " + sceneList() + ")", platform::cli::kUsage);
    auto window = std::make_shared<Window>(Screen::mainScreen().bounds());
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto shell = SdlWindowShell::open(window, "Kinora");
    if (!shell)
        return context.fail(shell.error().localizedDescription());
    (*shell)->run();
    return platform::cli::kSuccess;
}

} // namespace

void registerUiCommands(platform::cli::CommandRegistry& registry)
{
    auto uiOptions = std::make_shared<ScreenOptions>();
    auto* ui = registry.addCommand("ui", "Open a window on a screen (needs a display)", [uiOptions](CommandContext& context) { return openWindow(context, *uiOptions); });
    ui->add_option("--device", uiOptions->device, "phone or tablet")->check(CLI::IsMember({ "phone", "tablet" }));
    ui->add_option("SCREEN", uiOptions->screen, "A scene identifier, e.g. YCRegionSelectionViewController");

    auto shotOptions = std::make_shared<ScreenOptions>();
    auto* shot = registry.addCommand("snapshot", "Draw a screen to a PNG file without a display", [shotOptions](CommandContext& context) { return snapshot(context, *shotOptions); });
    shot->add_option("--device", shotOptions->device, "phone or tablet")->check(CLI::IsMember({ "phone", "tablet" }));
    shot->add_option("SCREEN", shotOptions->screen, "A scene identifier, e.g. KNSettingsPlaybackViewController")->required();
    shot->add_option("--out", shotOptions->out, "The PNG file to write")->required()->option_text("FILE");
}

} // namespace kinora
