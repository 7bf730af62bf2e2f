/*
 * Runs the kinora command line in-process against temporary home directories and checks exit
 * statuses, output and error text. The run helper captures the status and both streams. Unless a
 * case names a service or uses link, it points the service at a closed loopback port. The cases
 * show status 0 for success, 1 when a link is not a video link and 2 for bad arguments or refused
 * values, with a single error line starting with kinora:. Later tests rely on every command
 * running the application's start-up, so service rules and the offline switch hold here too.
 */
#include "app/commands/KinoraCommandLine.h"

#include "core/OfflineFeatures.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

using namespace kinora;

namespace {

// The exit status and everything one run wrote to its out and err streams.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Start-up renews the web session on the service's accounts host, so the commands talk to
// a closed port on loopback unless a case names its own service; `link` starts nothing and
// reads the real short-link host.
Outcome run(std::vector<std::string> arguments)
{
    // names matches whole arguments only, so a word inside another argument's value does not
    // count.
    const auto names = [&](const char* word) { return std::find(arguments.begin(), arguments.end(), word) != arguments.end(); };
    if (!names("--service") && !names("link"))
        arguments.insert(arguments.begin(), { "--service", "http://127.0.0.1:9" });
    KinoraCommandLine commandLine;
    std::ostringstream out, err;
    // Each call builds a new KinoraCommandLine, so nothing survives between runs except what is
    // written under the home.
    const int status = commandLine.run(arguments, out, err);
    return { status, out.str(), err.str() };
}

} // namespace

TEST(KinoraCommandLine, SettingsOnAFreshHome)
{
    kinora::testing::TemporaryDirectory home;
    const std::string h = home.path().string();

    // With --json, list prints a document whose settings array holds key, value and hidden
    // entries.
    auto list = run({ "--home", h, "--json", "settings", "list" });
    ASSERT_EQ(list.status, 0) << list.err;
    const auto document = nlohmann::json::parse(list.out);
    std::map<std::string, nlohmann::json> values;
    for (const auto& setting : document["settings"]) {
        // Hidden settings (the cookies) are listed without their value.
        ASSERT_EQ(setting.contains("value"), !setting.value("hidden", false)) << setting.dump();
        if (setting.contains("value"))
            values[setting["key"]] = setting["value"];
    }
    // Defaults on a fresh home: 3 downloads at most, the Cache folder as destination, no region
    // (null) and an orientation lock of -1.
    EXPECT_EQ(values["UserDefaultMaxDownload"], 3);
    EXPECT_EQ(values["UserDefaultCacheDestination"], "Cache");
    EXPECT_EQ(values["KN_KEY_REGION"], nullptr);
    EXPECT_EQ(values["YCAVPlayerViewControllerOrientationLocked"], -1);

    kinora::testing::TemporaryDirectory other;
    // On another fresh home, get prints the default as YES and also stores it in Preferences.plist
    // as a Boolean rather than text.
    ASSERT_EQ(run({ "--home", other.path().string(), "settings", "get", "UserDefaultsBaseListAutoLoadMore" }).out, "YES\n");
    auto stored = platform::PropertyList::readFile(other.path() / "Preferences.plist");
    ASSERT_TRUE(stored);
    EXPECT_TRUE((*stored)["UserDefaultsBaseListAutoLoadMore"].boolValue());
    EXPECT_TRUE((*stored)["UserDefaultsBaseListAutoLoadMore"].type() == platform::Value::Type::Boolean);
}

TEST(KinoraCommandLine, ExitStatusesAndOneLineErrors)
{
    kinora::testing::TemporaryDirectory home;
    const std::string h = home.path().string();
    // A non-empty out must equal the output exactly. A non-empty err only has to appear somewhere
    // in the error output.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err {};
    };
    // The cases share one home and run in order, so later ones see earlier writes. For example,
    // get of UserDefaultMaxDownload expects the 5 just set, and a following set to 9 is refused
    // with status 2 and leaves out empty.
    const Case cases[] = {
        { { "settings", "set", "UserDefaultMaxDownload", "5" }, 0, "UserDefaultMaxDownload = 5\n" },
        { { "settings", "get", "UserDefaultMaxDownload" }, 0, "5\n" },
        { { "settings", "set", "UserDefaultMaxDownload", "9" }, 2, "" },
        { { "settings", "set", "UserDefaultCacheInWiFiOnly", "perhaps" }, 2, "" },
        { { "settings", "get", "NoSuchKey" }, 2, "" },
        { { "settings", "set", "KN_KEY_REGION", "Germany" }, 0, "KN_KEY_REGION = Germany\n" },
        { { "settings", "get", "KN_KEY_REGION" }, 0, "Germany\n" },
        { { "settings", "set", "KN_KEY_REGION", "Atlantis" }, 2, "" },
        { { "settings", "set", "KN_cookies", "[]" }, 2, "" },
        { { "settings", "get", "KN_cookies" }, 0, "(not set)\n" },
        // Downloads go only to a folder that exists.
        { { "settings", "set", "UserDefaultCacheDestination", "NoSuchFolder" }, 2, "", "kinora: no folder named \"NoSuchFolder\" (see `folders list`)\n" },
        { { "settings", "set", "UserDefaultCacheDestination", "../../etc" }, 2, "", "no folder named" },
        { { "settings", "set", "UserDefaultCacheDestination", "cache" }, 2, "", "no folder named" },
        { { "settings", "set", "UserDefaultCacheDestination", "Cache" }, 0, "UserDefaultCacheDestination = Cache\n" },
        { { "settings", "get", "UserDefaultCacheDestination" }, 0, "Cache\n" },
        { { "region", "Germany" }, 0, "Germany (DE)\n" },
        // Codes as `region --list` shows them, in any case.
        { { "region", "US" }, 0, "United States (US)\n" },
        { { "region", "de" }, 0, "Germany (DE)\n" },
        { { "region", "germany" }, 0, "Germany (DE)\n" },
        { { "region", "Atlantis" }, 2, "" },
        { { "region", "--none" }, 0, "" },
        { { "language", "2" }, 0, "" },
        { { "language", "7" }, 2, "" },
        { { "link", "https://youtu.be/abcdefghijk?t=10" }, 0, "abcdefghijk\n" },
        { { "link", "https://example.com/" }, 1, "" },
        // A link is a video link only where it names a video ID.
        { { "link", "https://example.com/watch?v=../../etc/passwd" }, 1, "", "kinora: not a video link\n" },
        { { "link", "https://youtu.be/ab$%^&*()cd" }, 1, "" },
        { { "--service", "not a url", "settings", "list" }, 2, "" },
        // An empty service address is no address, not the real service.
        { { "--service", "", "settings", "list" }, 2, "", "The service URL is empty" },
        { { "--service", "http://..", "settings", "list" }, 2, "", "Invalid service URL" },
        { { "frobnicate" }, 2, "", "kinora: unknown command 'frobnicate' (see --help)\n" },
        { { "settings", "frobnicate" }, 2, "", "kinora: unknown command 'settings frobnicate' (see settings --help)\n" },
        { { "settings", "list", "--help" }, 0, "" },
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments { "--home", h };
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto outcome = run(arguments);
        // The arguments are printed with a mismatch so the failing row names itself.
        EXPECT_EQ(outcome.status, c.status) << ::testing::PrintToString(c.arguments) << outcome.err;
        if (!c.out.empty()) {
            EXPECT_EQ(outcome.out, c.out) << ::testing::PrintToString(c.arguments);
        }
        if (!c.err.empty()) {
            EXPECT_NE(outcome.err.find(c.err), std::string::npos) << ::testing::PrintToString(c.arguments) << outcome.err;
        }
        // Whatever the message, a failing case must write exactly one line, and it must start with
        // kinora:.
        if (c.status != 0) {
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
            EXPECT_EQ(outcome.err.rfind("kinora: ", 0), 0u) << outcome.err;
        }
    }
}

// `link` finds the same videos whether or not the service is pointed elsewhere: the links
// people copy still name the service's own hosts. Only the override's own address differs.
TEST(KinoraCommandLine, LinksAreVideoLinksWithAndWithoutAServiceOverride)
{
    kinora::testing::TemporaryDirectory home;
    struct Case {
        const char* name;
        const char* link;
        std::optional<std::string> id;
        std::optional<std::string> idWithOverride;
    };
    // The ID has 11 characters, including - and _, so the parser must accept both.
    const std::string id = "abcdefgh-_k";
    const Case cases[] = {
        { "watch", "https://www.youtube.com/watch?v=abcdefgh-_k", id, id },
        { "watch with a parameter", "https://www.youtube.com/watch?v=abcdefgh-_k&feature=share", id, id },
        { "watch with a time", "https://www.youtube.com/watch?v=abcdefgh-_k&t=30", id, id },
        { "watch with a fragment", "https://www.youtube.com/watch?v=abcdefgh-_k#t=30", id, id },
        { "mobile", "https://m.youtube.com/watch?v=abcdefgh-_k", id, id },
        { "mobile with a fragment", "https://m.youtube.com/watch?v=abcdefgh-_k#t=1m2s", id, id },
        { "short", "https://youtu.be/abcdefgh-_k", id, id },
        { "short with a time", "https://youtu.be/abcdefgh-_k?t=10", id, id },
        { "short with a fragment", "https://youtu.be/abcdefgh-_k#t=10", id, id },
        { "short on the override", "http://127.0.0.1:8080/abcdefgh-_k", std::nullopt, id },
        { "watch with a longer run", "https://www.youtube.com/watch?v=abcdefgh-_kl", std::nullopt, std::nullopt },
        { "watch with a path after the ID", "https://www.youtube.com/watch?v=abcdefgh-_k/..", std::nullopt, std::nullopt },
        { "short too short", "https://youtu.be/abcdefgh", std::nullopt, std::nullopt },
        { "a file", "file:///etc/passwd", std::nullopt, std::nullopt },
        { "another site", "https://example.com/", std::nullopt, std::nullopt },
    };
    for (const bool override : { false, true }) {
        for (const auto& c : cases) {
            std::vector<std::string> arguments { "--home", home.path().string() };
            if (override)
                arguments.insert(arguments.end(), { "--service", "http://127.0.0.1:8080" });
            arguments.insert(arguments.end(), { "link", c.link });
            const auto outcome = run(arguments);
            // The same table runs twice, once without the override and once with it.
            const auto& expected = override ? c.idWithOverride : c.id;
            const std::string label = std::string(c.name) + (override ? " (with --service)" : "");
            if (expected) {
                EXPECT_EQ(outcome.status, 0) << label << ": " << outcome.err;
                EXPECT_EQ(outcome.out, *expected + "\n") << label;
            } else {
                EXPECT_EQ(outcome.status, 1) << label;
                EXPECT_EQ(outcome.err, "kinora: not a video link\n") << label;
            }
        }
    }
}

// The help of a command names it as it is typed, from the program down.
TEST(KinoraCommandLine, HelpNamesTheWholeCommand)
{
    kinora::testing::TemporaryDirectory home;
    // Each usage line names the full command path from kinora down and must appear somewhere in
    // the help output.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        { { "settings", "list", "--help" }, "Usage: kinora settings list" },
        { { "settings", "set", "--help" }, "Usage: kinora settings set [OPTIONS] KEY VALUE" },
        { { "settings", "--help" }, "Usage: kinora settings [OPTIONS] [SUBCOMMAND]" },
        { { "region", "--help" }, "Usage: kinora region" },
        { { "--help" }, "Usage: kinora [OPTIONS]" },
    };
    for (const auto& [arguments, usage] : cases) {
        std::vector<std::string> line { "--home", home.path().string() };
        line.insert(line.end(), arguments.begin(), arguments.end());
        const auto outcome = run(line);
        EXPECT_EQ(outcome.status, 0) << ::testing::PrintToString(arguments);
        EXPECT_NE(outcome.out.find(usage), std::string::npos) << outcome.out;
    }
}

// Rules that live in the services hold from the command line because every command runs
// the application's start-up: deleting the folder that downloads go to sends them back to
// the default folder.
TEST(KinoraCommandLine, DeletingTheDestinationFolderResetsTheDestination)
{
    kinora::testing::TemporaryDirectory home;
    const std::string h = home.path().string();
    // Create Trips, make it the destination, then delete it. Because each run goes through
    // start-up, the destination must read back as Cache.
    ASSERT_EQ(run({ "--home", h, "folders", "create", "Trips" }).status, 0);
    auto set = run({ "--home", h, "settings", "set", "UserDefaultCacheDestination", "Trips" });
    ASSERT_EQ(set.status, 0) << set.err;
    auto removed = run({ "--home", h, "folders", "delete", "Trips" });
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(run({ "--home", h, "settings", "get", "UserDefaultCacheDestination" }).out, "Cache\n");
}

// The offline-features switch is the product delegate's in every process: off unless the
// stored switch says otherwise, and start-up leaves it set for the command's duration.
TEST(KinoraCommandLine, TheOfflineFeaturesFollowTheStoredSwitch)
{
    struct Case {
        const char* name;
        std::vector<std::string> setUp;
        bool enabled;
    };
    // Each case starts on a fresh home where the switch is absent, stored on, or stored off. Only
    // on enables offline features.
    const Case cases[] = {
        { "absent", {}, false },
        { "on", { "settings", "set", "UserDefaultMise2700", "YES" }, true },
        { "off", { "settings", "set", "UserDefaultMise2700", "NO" }, false },
    };
    for (const auto& c : cases) {
        kinora::testing::TemporaryDirectory home;
        const std::string h = home.path().string();
        if (!c.setUp.empty()) {
            std::vector<std::string> arguments { "--home", h };
            arguments.insert(arguments.end(), c.setUp.begin(), c.setUp.end());
            ASSERT_EQ(run(arguments).status, 0) << c.name;
        }
        // A probe command on a fresh command line reads OfflineFeatures::enabled() while it runs,
        // after start-up has applied the stored switch.
        KinoraCommandLine commandLine;
        // seen stays empty if the probe never ran, which the assertion after the run catches.
        std::optional<bool> seen;
        commandLine.registry().addCommand("probe", "", [&](platform::cli::CommandContext&) {
            seen = OfflineFeatures::enabled();
            return platform::cli::kSuccess;
        });
        std::ostringstream out, err;
        ASSERT_EQ(commandLine.run({ "--home", h, "probe" }, out, err), 0) << c.name << ": " << err.str();
        ASSERT_TRUE(seen.has_value()) << c.name;
        EXPECT_EQ(*seen, c.enabled) << c.name;
    }
}

TEST(KinoraCommandLine, TextThePreferencesCannotHoldIsRefusedAndNothingIsLost)
{
    kinora::testing::TemporaryDirectory home;
    const std::string h = home.path().string();
    // Two preferences are stored first, so the test can check that a refused write leaves them
    // unchanged.
    ASSERT_EQ(run({ "--home", h, "settings", "set", "UserDefaultMaxDownload", "5" }).status, 0);
    ASSERT_EQ(run({ "--home", h, "folders", "create", "Travel" }).status, 0);
    ASSERT_EQ(run({ "--home", h, "settings", "set", "UserDefaultCacheDestination", "Travel" }).status, 0);

    struct Case {
        const char* name;
        std::string text;
        const char* named;
    };
    // Each text holds one character the preferences cannot store, and the message must name it
    // with its byte offset. In a\x01b the control character follows the a, at byte 1. In caf\xE9
    // the lone high byte at byte 3 is not valid UTF-8.
    const Case cases[] = {
        { "StartOfHeading", "a\x01" "b", "the control character U+0001 at byte 1" },
        { "Escape", "\x1b[2J", "the control character U+001B at byte 0" },
        { "FFFF", "x\xEF\xBF\xBF", "the noncharacter U+FFFF at byte 1" },
        { "Latin1", "caf\xE9", "not valid UTF-8 at byte 3" },
    };
    for (const auto& c : cases) {
        const auto refused = run({ "--home", h, "settings", "set", "UserDefaultCacheDestination", c.text });
        // Every refusal exits with status 2 and one line that names the key.
        EXPECT_EQ(refused.status, 2) << c.name;
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
        EXPECT_NE(refused.err.find("\"UserDefaultCacheDestination\" cannot hold"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find(c.named), std::string::npos) << refused.err;
    }
    // The next process finds every preference as it was.
    EXPECT_EQ(run({ "--home", h, "settings", "get", "UserDefaultMaxDownload" }).out, "5\n");
    EXPECT_EQ(run({ "--home", h, "settings", "get", "UserDefaultCacheDestination" }).out, "Travel\n");
    // No path in the home may contain .corrupt after the refused writes.
    for (const auto& entry : std::filesystem::directory_iterator(home.path()))
        EXPECT_EQ(entry.path().string().find(".corrupt"), std::string::npos) << entry.path();
}
