/*
 * Implements the ui, open and snapshot commands. openApplicationWindow first tries to hand a link
 * to a running instance. Otherwise it starts the application in a desktop window, opens a route,
 * scene or link there, takes links from later processes and runs until the window closes, then
 * tears down in a fixed order. snapshot starts the same application in an off-screen window on a
 * manual clock, opens the screen, waits in real time for its content and then its thumbnails, and
 * writes a PNG, prints the view tree, or both. registerUiCommands binds each command's options
 * into a shared object that its handler captures.
 */
#include "ui/commands/UiCommands.h"

#include "app/KNAllScenes.h"
#include "app/KNAppDelegate.h"
#include "app/KNLinkHandoff.h"
#include "app/KNWindowLaunch.h"
#include "app/KNWindowLifecycle.h"
#include "core/YCApplication.h"
#include "platform/cli/InterruptSignal.h"
#include "platform/cli/TerminalText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/AccessibilityBridge.h"
#include "platform/ui/SdlWindowShell.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "ui/chrome/YCApplicationHooks.h"
#include "ui/chrome/KNRoutes.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/KNTabBarController.h"
#include "ui/chrome/YCContentLoading.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/chrome/YCSplashViewController.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <regex>
#include <sstream>
#include <typeinfo>

namespace kinora {

using namespace platform::ui;
using platform::cli::CommandContext;

namespace {

// How long a snapshot waits for the screen's loads by default (real time: they are
// network and disk work), before it gives up.
constexpr int kDefaultLoadTimeLimitSeconds = 30;

// Options of snapshot: an empty size means the device's own bounds, and at least one of out or
// tree must be set.
struct SnapshotOptions {
    std::string device { "tablet" };
    std::string size;
    std::string screen;
    std::string out;
    bool tree { false };
    int timeoutSeconds { kDefaultLoadTimeLimitSeconds };
};

std::string sceneList()
{
    std::string list;
    // Lists only the phone common storyboard's scene identifiers, for error messages.
    registerAllScenes();
    for (const auto& id : Storyboard::storyboardWithName(KNScenes::kCommonStoryboardPhone)->sceneIdentifiers())
        list += (list.empty() ? "" : ", ") + id;
    return list;
}

std::string routeList()
{
    std::string list;
    // Joined with commas, for the same error messages.
    for (const auto& usage : KNRoutes::usages())
        list += (list.empty() ? "" : ", ") + usage;
    return list;
}

// The scene, inside the application's navigation controller unless it is a container.
std::shared_ptr<ViewController> makeSceneScreen(const std::string& identifier)
{
    auto scene = KNScenes::instantiateScene(identifier);
    if (!scene)
        return nullptr;
    // Navigation and tab containers are shown as they are instead of being nested inside another
    // navigation controller.
    if (std::dynamic_pointer_cast<NavigationController>(scene) || std::dynamic_pointer_cast<TabBarController>(scene))
        return scene;
    return std::make_shared<YCNavigationController>(scene);
}

bool isSceneIdentifier(const std::string& screen)
{
    // Searches every storyboard, not only the one sceneList prints, so a scene accepted here may
    // be missing from that list.
    registerAllScenes();
    for (const auto& name : Storyboard::storyboardNames())
        if (Storyboard::storyboardWithName(name)->hasScene(screen))
            return true;
    return false;
}

std::string className(const View& view)
{
    const char* mangled = typeid(view).name();
    int status = 0;
    // The demangled buffer is allocated by the runtime and freed below; on failure the mangled
    // name is kept. The namespace is cut, so "kinora::YZPlainTabBarController" prints as
    // "YZPlainTabBarController".
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (const auto colon = name.rfind("::"); colon != std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

std::string viewText(const View& view)
{
    // Text-bearing views give their text, other controls their accessibility label, and plain
    // views nothing.
    if (const auto* label = dynamic_cast<const Label*>(&view))
        return label->text();
    if (const auto* field = dynamic_cast<const TextField*>(&view))
        return field->text();
    if (const auto* text = dynamic_cast<const TextView*>(&view))
        return text->text();
    if (dynamic_cast<const Control*>(&view))
        return view.accessibilityLabel();
    return {};
}

std::string number(double value)
{
    std::ostringstream text;
    // Up to six significant digits with no trailing zeros: 12.5 prints "12.5" and 320.0 prints
    // "320".
    text << std::setprecision(6) << std::noshowpoint << value;
    return text.str();
}

// One line per visible view: class, accessibility identifier, text, frame in its
// superview; children indented below their parent.
void printTree(std::ostream& out, const View& view, int depth)
{
    // A hidden or nearly transparent view is skipped together with its whole subtree.
    if (view.isHidden() || view.alpha() <= 0.01)
        return;
    const Rect f = view.frame();
    // Indents two spaces per level of depth.
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << className(view);
    if (!view.accessibilityIdentifier().empty())
        out << " #" << platform::cli::terminalSafe(view.accessibilityIdentifier());
    if (const std::string text = viewText(view); !text.empty())
        out << " \"" << platform::cli::terminalSafe(text) << "\"";
    out << " (" << number(f.x()) << "," << number(f.y()) << " " << number(f.width()) << "x" << number(f.height()) << ")\n";
    for (const auto& child : view.subviews())
        printTree(out, *child, depth + 1);
}

// Whether a screen in view still loads its content.
bool isLoading(const std::shared_ptr<ViewController>& controller)
{
    if (!controller)
        return false;
    // A screen counts as loading only if it adopts YCContentLoading, its view is loaded and it
    // says it is loading.
    if (auto loading = std::dynamic_pointer_cast<YCContentLoading>(controller); loading && controller->isViewLoaded() && loading->isLoadingContent())
        return true;
    for (const auto& child : controller->childViewControllers())
        if (child->isViewLoaded() && child->view()->window() && isLoading(child))
            return true;
    // Follows the chain of presented screens; the recursion ends at a null controller.
    return isLoading(controller->presentedViewController());
}

std::optional<Size> parseSize(const std::string& text)
{
    // Two to five digits on each side and a whole match: "1024x768" passes, while "800x600px" and
    // "1x1" fail.
    static const std::regex pattern(R"((\d{2,5})x(\d{2,5}))");
    std::smatch match;
    if (!std::regex_match(text, match, pattern))
        return std::nullopt;
    return Size { std::stod(match[1].str()), std::stod(match[2].str()) };
}

int snapshot(CommandContext& context, const SnapshotOptions& options)
{
    // The device is set first, because the main screen's bounds and scale depend on it.
    if (!Screen::configureByName(options.device))
        return context.fail("--device must be phone or tablet", platform::cli::kUsage);
    Rect bounds = Screen::mainScreen().bounds();
    if (!options.size.empty()) {
        const auto size = parseSize(options.size);
        if (!size)
            return context.fail("--size must be WIDTHxHEIGHT in points, such as 1024x768", platform::cli::kUsage);
        // --size replaces only the bounds; the scale stays the device's.
        bounds = { 0, 0, size->width, size->height };
    }
    // Every argument is checked before the application starts.
    if (options.out.empty() && !options.tree)
        return context.fail("say where the picture goes (--out FILE.png) or ask for --tree", platform::cli::kUsage);
    registerAllScenes();
    const bool scene = isSceneIdentifier(options.screen);
    if (!scene && !KNRoutes::find(options.screen))
        return context.fail("no screen named " + platform::cli::terminalSafe(options.screen) + " (routes: " + routeList() + "; scenes: " + sceneList() + ")",
            platform::cli::kUsage);

    // A manual clock lets every opening animation finish before the picture is taken.
    auto clock = std::make_shared<platform::ManualClock>();
    // Installed before the window and the launch exist, so everything they schedule runs on this
    // loop and its manual clock.
    platform::RunLoop::setMain(std::make_shared<platform::RunLoop>(clock));
    auto window = std::make_shared<Window>(bounds);
    TestDriver driver(window, clock.get());
    // Downloads stay with the window; a picture only keeps their rules.
    auto launch = KNWindowLaunch::start(window, DownloadManagerRole::KeepsRules);
    if (!launch)
        return context.fail("the application did not start");
    // Drives start-up's queued work and opening animations to their end before the screen is
    // opened.
    driver.settle();
    driver.finishAnimations();
    if (scene) {
        auto screen = makeSceneScreen(options.screen);
        // The scene is presented without animation over the main tab bar; without a tab bar, the
        // scene is not shown.
        if (auto tabBar = launch->mainTabBarController())
            tabBar->presentViewController(screen, false);
    } else if (auto opened = launch->openRoute(options.screen); !opened) {
        // The route's error code becomes the exit status.
        return context.fail(opened.error().localizedDescription(), static_cast<int>(opened.error().code()));
    }
    driver.finishAnimations();
    // One deadline covers both the content wait and the picture wait. It uses steady_clock, so it
    // counts real time rather than the manual clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    // The root is read once; isLoading walks down from it on each pass.
    auto root = window->rootViewController();
    while (isLoading(root)) {
        // Content that has not finished is a failure, unlike pictures that have not arrived.
        if (std::chrono::steady_clock::now() >= deadline)
            return context.fail("the screen " + platform::cli::terminalSafe(options.screen) + " did not finish loading within "
                + std::to_string(options.timeoutSeconds) + " seconds");
        // Waits for the answers the loads post to the main run loop, a short while at a time.
        platform::RunLoop::main().runUntil([&] { return !isLoading(root); }, std::chrono::milliseconds(200));
        // Finishes animations started by content that has just arrived before the next check.
        driver.finishAnimations();
    }
    // Then for the pictures the loaded rows asked for, within the same time; a picture that
    // does not come leaves its placeholder in the snapshot.
    while (YZAsyncImageLoadQueue::hasPendingLoads() && std::chrono::steady_clock::now() < deadline) {
        platform::RunLoop::main().runUntil([] { return !YZAsyncImageLoadQueue::hasPendingLoads(); }, std::chrono::milliseconds(200));
        driver.finishAnimations();
    }
    if (options.tree)
        printTree(context.out(), *window, 0);
    if (!options.out.empty()) {
        if (auto written = driver.snapshot(options.out); !written)
            return context.fail(written.error().localizedDescription());
        // The reported size is in pixels: 1024x768 at scale 2 gives 2048x1536, with any fraction
        // truncated.
        const double scale = Screen::mainScreen().scale();
        const int width = int(bounds.width() * scale);
        const int height = int(bounds.height() * scale);
        // The plain "wrote" line is left out with --tree, so it does not mix with the tree.
        if (context.json())
            context.emit({ { "screen", options.screen }, { "device", options.device }, { "file", options.out }, { "width", width }, { "height", height } });
        else if (!options.tree)
            context.out() << "wrote " << options.out << " (" << width << "x" << height << ")\n";
    }
    return platform::cli::kSuccess;
}

} // namespace

int openApplicationWindow(CommandContext& context, const WindowOptions& options)
{
    // The same device check as snapshot.
    if (!Screen::configureByName(options.device))
        return context.fail("--device must be phone or tablet", platform::cli::kUsage);
    const auto socket = KNLinkHandoff::socketPath();
    // When a running window takes the link, this process ends without a window. When sending
    // fails, it goes on to open its own window.
    if (!options.link.empty() && KNLinkHandoff::sendToRunningInstance(socket, options.link)) {
        if (!context.json())
            context.out() << "handed the link to the Kinora window already running\n";
        return platform::cli::kSuccess;
    }
    registerAllScenes();
    // The route is optional; an empty route opens start-up's own first screen.
    const bool scene = !options.route.empty() && isSceneIdentifier(options.route);
    if (!options.route.empty() && !scene && !KNRoutes::find(options.route))
        return context.fail("no screen named " + platform::cli::terminalSafe(options.route) + " (routes: " + routeList() + "; scenes: " + sceneList() + ")",
            platform::cli::kUsage);
    // Checked only after the link handoff, so handing a link to a running window needs no display.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return context.fail("no display to open a window on (DISPLAY is not set); `kinora snapshot` draws without one");

    (void)platform::RunLoop::main();
    auto window = std::make_shared<Window>(Screen::mainScreen().bounds());
    // Unlike snapshot, this window's downloads really run.
    auto launch = KNWindowLaunch::start(window, DownloadManagerRole::RunsDownloads);
    if (!launch)
        return context.fail("the application did not start");
    if (scene) {
        // A scene on its own, over the main tab bar once start-up has presented it.
        KNWindowLaunch* opening = launch.get();
        // Waits up to 30 seconds for start-up to present the tab bar; if none appears, the scene
        // is not shown.
        platform::RunLoop::main().runUntil([opening] { return opening->mainTabBarController() != nullptr; }, std::chrono::seconds(30));
        if (auto tabBar = launch->mainTabBarController())
            tabBar->presentViewController(makeSceneScreen(options.route), false);
    } else if (!options.route.empty()) {
        if (auto opened = launch->openRoute(options.route); !opened)
            return context.fail(opened.error().localizedDescription(), static_cast<int>(opened.error().code()));
    }
    // A link opens after the route.
    if (!options.link.empty())
        launch->openLink(options.link);
    // Links from a second `kinora URL` arrive here while the window runs.
    KNWindowLaunch* self = launch.get();
    // The callback holds a raw pointer; the handoff is reset below before launch, so the callback
    // never outlives it.
    auto handoff = KNLinkHandoff::listen(socket, [self](const std::string& url) { self->openLink(url); });
    // A failure to listen is only logged; the window opens anyway.
    if (!handoff)
        platform::logLine("kinora: links from other processes are not taken: " + handoff.error().localizedDescription());
    auto shell = SdlWindowShell::open(window, "Kinora");
    if (!shell)
        return context.fail(shell.error().localizedDescription());
    // The close callbacks capture this raw pointer; the terminate hook is cleared and the signal
    // guard's scope ends once run() returns.
    SdlWindowShell* openShell = shell->get();
    // Screen readers and desktop automation see the window's views when the desktop's
    // accessibility bus is on; otherwise nothing of it starts.
    auto accessibility = platform::ui::AccessibilityBridge::startIfWanted(window, "kinora");
    // Closing the window goes through the lifecycle delegate, so closing the window by hand,
    // restarting for a new language and an interrupt all end in openShell->close().
    auto lifecycle = std::make_shared<KNWindowLifecycle>([openShell] { openShell->close(); });
    // Restarting for a new language ends the window as closing it does, without asking.
    YCApplicationHooks::shared().terminate = [openShell] { openShell->close(); };
    (*shell)->setDelegate(lifecycle);
    {
        // A logout, `systemctl stop` or Ctrl-C in the terminal ends the window at once, in
        // the same order as closing it (positions and the store saved, downloads stopped
        // to resume at the next start): nobody is there to answer the question the close
        // button asks. The shell lives until run() returns.
        const platform::cli::InterruptSignal terminate([openShell] { openShell->close(); });
        (*shell)->run();
    }
    // Cleared so that a later terminate request does not reach a shell that has stopped running.
    YCApplicationHooks::shared().terminate = nullptr;
    // Teardown order: accessibility, then the handoff, then the application; the shell goes when
    // the function returns.
    accessibility.reset();
    // The handoff goes before the application it hands links to.
    if (handoff)
        handoff->reset();
    // Released explicitly while the shell and lifecycle still exist; they are destroyed at return.
    launch.reset();
    return platform::cli::kSuccess;
}

void registerUiCommands(platform::cli::CommandRegistry& registry)
{
    // The parser writes into these options while parsing and the handler reads them later; the
    // captured shared_ptr keeps them alive between the two.
    auto uiOptions = std::make_shared<WindowOptions>();
    auto* ui = registry.addCommand("ui", "Open the application in a window, optionally on a screen (needs a display)",
        [uiOptions](CommandContext& context) { return openApplicationWindow(context, *uiOptions); });
    ui->add_option("--device", uiOptions->device, "phone or tablet (default: tablet)")->check(CLI::IsMember({ "phone", "tablet" }));
    ui->add_option("ROUTE", uiOptions->route, "Where to open: main, settings (settings/general, settings/playback, settings/cache, faq), more, or a tab (featured, account, search, downloads, playlists, history)");

    auto openOptions = std::make_shared<WindowOptions>();
    auto* open = registry.addCommand("open", "Open a video link in the window; a window already running takes it (`kinora URL` does the same)",
        [openOptions](CommandContext& context) {
            // open rejects anything that is not a video link before any device, display or handoff
            // step.
            if (!YCApplication::videoIDOfLink(openOptions->link))
                return context.fail("not a video link: " + platform::cli::terminalSafe(openOptions->link), platform::cli::kUsage);
            return openApplicationWindow(context, *openOptions);
        });
    open->add_option("--device", openOptions->device, "phone or tablet (default: tablet)")->check(CLI::IsMember({ "phone", "tablet" }));
    // Required, so open always has a link to hand off or open.
    open->add_option("URL", openOptions->link, "A watch link or a short link of the service")->required();

    auto shotOptions = std::make_shared<SnapshotOptions>();
    auto* shot = registry.addCommand("snapshot", "Run start-up and draw a screen to a PNG file without a display",
        [shotOptions](CommandContext& context) { return snapshot(context, *shotOptions); });
    shot->add_option("--device", shotOptions->device, "phone or tablet (default: tablet)")->check(CLI::IsMember({ "phone", "tablet" }));
    shot->add_option("--size", shotOptions->size, "The window's size in points instead of the device's")->option_text("WxH");
    // Required; it can be a route or a scene identifier, as snapshot resolves it.
    shot->add_option("SCREEN", shotOptions->screen, "A route (main, settings, settings/cache, faq, more, a tab...) or a scene identifier, e.g. KNSettingsPlaybackViewController")->required();
    shot->add_option("--out", shotOptions->out, "The PNG file to write")->option_text("FILE");
    // Limited to between 1 and 3600 seconds; it bounds both the content wait and the picture wait.
    shot->add_option("--timeout", shotOptions->timeoutSeconds, "How long to wait for the screen's loads (default 30)")->option_text("SECONDS")->check(CLI::Range(1, 3600));
    shot->add_flag("--tree", shotOptions->tree, "Print the visible view tree (class, identifier, text, frame)");
}

} // namespace kinora
