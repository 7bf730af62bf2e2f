#include "app/commands/KinoraCommandLine.h"

#include "app/YCAppDelegate.h"
#include "core/ServiceEndpoints.h"
#include "core/YCApplication.h"
#include "app/commands/AppCommands.h"
#include "cache/commands/CacheCommands.h"
#include "service/VideoFieldsFetch.h"
#include "service/commands/FeedCommands.h"
#include "cache/commands/DownloadCommands.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "playback/commands/PlayCommands.h"

namespace kinora {

namespace {

// Commands that read no preference of the services, open no store and reach no account:
// they run without the application's start-up. (The window commands make their own.)
bool commandNeedsNoServices(const std::string& commandPath)
{
    const std::string first = commandPath.substr(0, commandPath.find(' '));
    return first == "link" || first == "ui" || first == "snapshot" || first == "open";
}

// `kinora` alone opens the window and `kinora URL` opens a link in it: the command line
// names them `ui` and `open`. The window's own option (--device) may stand before either,
// as it does in `kinora --device phone`. Everything else stands as it was given.
std::vector<std::string> withWindowCommand(std::vector<std::string> arguments, CLI::App& root)
{
    const auto has = [&root](const std::string& name) {
        return !root.get_subcommands([&name](CLI::App* command) { return command->get_name() == name; }).empty();
    };
    std::size_t i = 0;
    while (i < arguments.size()) {
        const std::string& word = arguments[i];
        if (word == "--home" || word == "--service")
            i += 2;
        else if (word == "--json" || word.starts_with("--home=") || word.starts_with("--service="))
            i += 1;
        else
            break;
    }
    if (i > arguments.size())
        return arguments;
    const std::size_t command = i;
    while (i < arguments.size()) {
        const std::string& word = arguments[i];
        if (word == "--device")
            i += 2;
        else if (word.starts_with("--device="))
            i += 1;
        else
            break;
    }
    const auto insertAt = static_cast<std::ptrdiff_t>(command);
    if (i >= arguments.size()) {
        if (i == arguments.size() && has("ui"))
            arguments.insert(arguments.begin() + insertAt, "ui");
        return arguments;
    }
    const std::string& word = arguments[i];
    if (has("open") && (word.find("://") != std::string::npos || YCApplication::videoIDOfLink(word)))
        arguments.insert(arguments.begin() + insertAt, "open");
    return arguments;
}

} // namespace

KinoraCommandLine::KinoraCommandLine()
    : m_registry("kinora", "Kinora: a client for the video service, on the command line.")
{
    auto& root = m_registry.root();
    root.add_option("--home", m_home, "Keep documents, caches and preferences under DIR (also KINORA_HOME)")->option_text("DIR");
    m_serviceOption = root.add_option("--service", m_service, "Talk to the service at URL, e.g. http://127.0.0.1:8080 (also KINORA_SERVICE)")->option_text("URL");
    root.add_flag("--json", m_json, "Print one JSON document");
    root.set_version_flag("--version", "kinora " + YCAppDelegate::currentVersion(), "Print the version and exit");
    m_registry.setBeforeRun([this](platform::cli::CommandContext& context) { return prepare(context); });

    registerAppCommands(m_registry);
    registerCacheCommands(m_registry);
    registerFeedCommands(m_registry);
    // New downloads are titled from the service's entry of the video.
    registerDownloadCommands(m_registry, fetchVideoFields);
    registerPlayCommands(m_registry);
}

int KinoraCommandLine::prepare(platform::cli::CommandContext& context)
{
    context.setJson(m_json);
    const auto directories = platform::Directories::resolve(m_home.empty() ? std::nullopt : std::optional<std::filesystem::path>(m_home));
    if (!directories.createIfMissing())
        return context.fail("cannot create the directories under " + directories.documents.parent_path().string());
    platform::Directories::setCurrent(directories);
    platform::UserDefaults::setStandardUserDefaults(platform::UserDefaults::open(directories.preferencesFile));
    // A --service given empty is a wrong address, not the real service.
    const bool serviceGiven = m_serviceOption->count() > 0;
    if (auto configured = ServiceEndpoints::configure(serviceGiven ? std::optional<std::string>(m_service) : std::nullopt); !configured)
        return context.fail(configured.error().localizedDescription(), platform::cli::kUsage);
    // An application already running in this process (the window's) serves the command.
    if (commandNeedsNoServices(context.commandPath()) || YCAppDelegate::sharedDelegate())
        return platform::cli::kSuccess;
    // The same start-up as the window's, so the rules that live in the services hold here
    // too; the download command brings its own manager that runs the downloads.
    // The services belong to the main run loop; a command runs on the process's first thread.
    (void)platform::RunLoop::main();
    m_application = ApplicationLifetime::launch({});
    if (!m_application)
        return context.fail("the application did not start");
    return platform::cli::kSuccess;
}

int KinoraCommandLine::runAndShutDown(const std::function<int()>& run)
{
    const int status = run();
    m_application.reset();
    return status;
}

int KinoraCommandLine::run(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    return run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), out, err);
}

int KinoraCommandLine::run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const auto line = withWindowCommand(arguments, m_registry.root());
    return runAndShutDown([&] { return m_registry.run(line, out, err); });
}

} // namespace kinora
