#include "app/commands/KinoraCommandLine.h"

#include "app/YCAppDelegate.h"
#include "core/ServiceEndpoints.h"
#include "app/commands/AppCommands.h"
#include "cache/commands/CacheCommands.h"
#include "service/VideoFieldsFetch.h"
#include "service/commands/FeedCommands.h"
#include "cache/commands/DownloadCommands.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace kinora {

namespace {

// Commands that read no preference of the services, open no store and reach no account:
// they run without the application's start-up. (The window commands make their own.)
bool commandNeedsNoServices(const std::string& commandPath)
{
    const std::string first = commandPath.substr(0, commandPath.find(' '));
    return first == "link" || first == "ui" || first == "snapshot";
}

} // namespace

KinoraCommandLine::KinoraCommandLine()
    : m_registry("kinora", "Kinora: a client for the video service, on the command line.")
{
    auto& root = m_registry.root();
    root.add_option("--home", m_home, "Keep documents, caches and preferences under DIR (also KINORA_HOME)")->option_text("DIR");
    m_serviceOption = root.add_option("--service", m_service, "Talk to the service at URL, e.g. http://127.0.0.1:8080 (also KINORA_SERVICE)")->option_text("URL");
    root.add_flag("--json", m_json, "Print one JSON document");
    m_registry.setBeforeRun([this](platform::cli::CommandContext& context) { return prepare(context); });

    registerAppCommands(m_registry);
    registerCacheCommands(m_registry);
    registerFeedCommands(m_registry);
    // New downloads are titled from the service's entry of the video.
    registerDownloadCommands(m_registry, fetchVideoFields);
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
    return runAndShutDown([&] { return m_registry.run(argc, argv, out, err); });
}

int KinoraCommandLine::run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    return runAndShutDown([&] { return m_registry.run(arguments, out, err); });
}

} // namespace kinora
