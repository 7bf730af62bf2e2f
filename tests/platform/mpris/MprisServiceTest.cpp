/*
 * Tests an MPRIS D-Bus service by starting it on a private dbus-daemon and driving it from a
 * separate client connection. The client makes method calls, reads and writes properties, and
 * listens for signals. The service's callback records only each event's subtype in `events`.
 * Commands reach that callback through the main RunLoop, so every test runs `loop->runUntilIdle()`
 * before it checks `events` or the player. Track info and playback state come from the
 * process-wide `NowPlayingInfoCenter` singleton, which `SetUp` resets before each test.
 * `MprisPlayerTest` also attaches a `ManualMediaPlayer` to that center, and the service reads
 * position, volume, rate and length from it.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/media/ManualMediaCatalog.h"
#include "platform/media/ManualMediaPlayer.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/mpris/MprisService.h"
#include "tests/platform/mpris/MprisTestSupport.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <csignal>
#include <map>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform;
using namespace platform::mpris;
using namespace std::chrono_literals;
using kinora::testing::MprisClient;
using kinora::testing::PrivateBus;

namespace {

// Flattens an a{sv} reply into key to text. Strings and object paths are kept as they are, int32
// and int64 values are written in decimal, and string arrays are joined with commas (["a","b"]
// gives "a,b"). Any other variant type stores an empty string under its key. If the message is not
// at an a{sv}, the result is an empty map.
std::map<std::string, std::string> readMetadata(sd_bus_message* m)
{
    std::map<std::string, std::string> entries;
    if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0)
        return entries;
    // The loop ends when entering the next dict entry returns 0 at the end of the array, or a
    // negative error.
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        sd_bus_message_read(m, "s", &key);
        char type = 0;
        const char* contents = nullptr;
        // The peeked inner signature in `contents` serves twice: to enter the variant and to
        // choose how its value is read.
        sd_bus_message_peek_type(m, &type, &contents);
        sd_bus_message_enter_container(m, 'v', contents);
        std::string value;
        if (contents[0] == 's' || contents[0] == 'o') {
            const char* text = nullptr;
            sd_bus_message_read_basic(m, contents[0], &text);
            value = text;
        } else if (contents[0] == 'i') {
            std::int32_t number = 0;
            sd_bus_message_read_basic(m, 'i', &number);
            value = std::to_string(number);
        } else if (contents[0] == 'x') {
            std::int64_t number = 0;
            sd_bus_message_read_basic(m, 'x', &number);
            value = std::to_string(number);
        } else if (std::string(contents) == "as") {
            sd_bus_message_enter_container(m, 'a', "s");
            const char* text = nullptr;
            while (sd_bus_message_read_basic(m, 's', &text) > 0)
                value += (value.empty() ? "" : ",") + std::string(text);
            sd_bus_message_exit_container(m);
        }
        // The first exit leaves the variant and the second leaves the dict entry, mirroring the
        // two enters in reverse order.
        sd_bus_message_exit_container(m);
        sd_bus_message_exit_container(m);
        // A repeated key keeps only the value read last.
        entries[key] = value;
    }
    sd_bus_message_exit_container(m);
    return entries;
}

class MprisServiceTest : public ::testing::Test {
protected:
    // The RunLoop is installed as main before the service starts, because the service posts
    // commands to it. The singleton center is reset so no earlier test's info or state leaks in. A
    // failing ASSERT here only returns from `SetUp`, so derived fixtures must check
    // `HasFatalFailure`.
    void SetUp() override
    {
        clock = std::make_shared<ManualClock>();
        loop = std::make_shared<RunLoop>(clock);
        RunLoop::setMain(loop);
        auto& center = media::NowPlayingInfoCenter::defaultCenter();
        center.setNowPlayingInfo(std::nullopt);
        center.setPlaybackState(media::NowPlayingState::Stopped);
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
        auto started = MprisService::start([this](const RemoteControlEvent& e) { events.push_back(e.subtype); }, bus.address());
        ASSERT_TRUE(started) << started.error().localizedDescription();
        service = std::move(*started);
        client = std::make_unique<MprisClient>(bus.address());
        ASSERT_TRUE(client->ok());
    }
    // The client and service are released while the main loop is still set; only then is the main
    // loop cleared.
    void TearDown() override
    {
        client.reset();
        service.reset();
        RunLoop::setMain(nullptr);
    }

    // Reads a property whose value reads into a `const char*` (signatures "s" or "o"). Any
    // failure, in the call or in the read, yields an empty string, so "" does not tell an error
    // from an empty value.
    std::string property(const char* name, const char* signature)
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        std::string value;
        if (sd_bus_get_property(client->bus(), service->busName().c_str(), MprisService::kObjectPath, "org.mpris.MediaPlayer2.Player", name, &error, &reply, signature) >= 0) {
            const char* text = nullptr;
            if (sd_bus_message_read(reply, signature, &text) >= 0)
                value = text;
        }
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        return value;
    }
    // Returns an empty map both on a failed call and on empty Metadata.
    std::map<std::string, std::string> metadata()
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        std::map<std::string, std::string> entries;
        if (sd_bus_get_property(client->bus(), service->busName().c_str(), MprisService::kObjectPath, "org.mpris.MediaPlayer2.Player", "Metadata", &error, &reply, "a{sv}") >= 0)
            entries = readMetadata(reply);
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        return entries;
    }

    // Constructed with the fixture, before `SetUp`; an empty address means the daemon never came
    // up.
    PrivateBus bus;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<RunLoop> loop;
    std::unique_ptr<MprisService> service;
    std::unique_ptr<MprisClient> client;
    std::vector<int> events;
};

struct CommandCase {
    const char* method;
    int subtype; // 0: answered without any event
};

// Makes gtest print a case by its method name in failure messages.
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.method; }

class MprisCommands : public MprisServiceTest, public ::testing::WithParamInterface<CommandCase> { };

TEST_P(MprisCommands, EachCommandReachesTheMainLoopAsARemoteControlEvent)
{
    const auto& c = GetParam();
    // `call` returning "" means the call got no error name back. A subtype of 0 expects no
    // recorded event at all.
    EXPECT_EQ(client->call(service->busName(), "org.mpris.MediaPlayer2.Player", c.method), "");
    loop->runUntilIdle();
    EXPECT_EQ(events, c.subtype ? std::vector<int> { c.subtype } : std::vector<int> {});
}

INSTANTIATE_TEST_SUITE_P(Cases, MprisCommands,
    ::testing::Values(CommandCase { "PlayPause", 103 }, CommandCase { "Next", 104 }, CommandCase { "Previous", 105 },
        CommandCase { "Play", 100 }, CommandCase { "Pause", 101 }, CommandCase { "Stop", 102 }),
    [](const auto& info) { return std::string(info.param.method); });

TEST_F(MprisServiceTest, IntrospectionNamesBothInterfaces)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    ASSERT_GE(sd_bus_call_method(client->bus(), service->busName().c_str(), MprisService::kObjectPath, "org.freedesktop.DBus.Introspectable",
                  "Introspect", &error, &reply, ""),
        0);
    const char* xml = nullptr;
    ASSERT_GE(sd_bus_message_read(reply, "s", &xml), 0);
    const std::string text = xml;
    // `xml` points into the reply, so the text is copied before the reply is released.
    sd_bus_message_unref(reply);
    // The quotes make the search exact: "org.mpris.MediaPlayer2" in quotes cannot match inside
    // "org.mpris.MediaPlayer2.Player".
    EXPECT_NE(text.find("\"org.mpris.MediaPlayer2\""), std::string::npos);
    EXPECT_NE(text.find("\"org.mpris.MediaPlayer2.Player\""), std::string::npos);
    EXPECT_NE(text.find("\"PlayPause\""), std::string::npos);
    EXPECT_NE(text.find("\"Metadata\""), std::string::npos);
}

TEST_F(MprisServiceTest, WrongArgumentsAreRefusedAndTheServiceGoesOn)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // `Seek` takes an int64, so a string argument must be refused with InvalidArgs.
    const int seek = sd_bus_call_method(client->bus(), service->busName().c_str(), MprisService::kObjectPath, "org.mpris.MediaPlayer2.Player",
        "Seek", &error, nullptr, "s", "far");
    EXPECT_LT(seek, 0);
    EXPECT_STREQ(error.name, SD_BUS_ERROR_INVALID_ARGS);
    // Freeing the error also resets it for reuse by the next call.
    sd_bus_error_free(&error);
    // `PlayPause` takes no arguments, so an extra int must be refused; the error name is not
    // checked here.
    const int playPause = sd_bus_call_method(client->bus(), service->busName().c_str(), MprisService::kObjectPath,
        "org.mpris.MediaPlayer2.Player", "PlayPause", &error, nullptr, "i", 5);
    EXPECT_LT(playPause, 0);
    sd_bus_error_free(&error);
    EXPECT_EQ(client->call(service->busName(), "org.mpris.MediaPlayer2.Player", "NoSuchMethod"), SD_BUS_ERROR_UNKNOWN_METHOD);
    loop->runUntilIdle();
    EXPECT_TRUE(events.empty());

    // A later valid call still produces its event (104), which shows the refusals left the service
    // working.
    EXPECT_EQ(client->call(service->busName(), "org.mpris.MediaPlayer2.Player", "Next"), "");
    loop->runUntilIdle();
    EXPECT_EQ(events, std::vector<int> { 104 });
}

TEST_F(MprisServiceTest, MetadataAndStatusFollowWhatPlays)
{
    EXPECT_EQ(property("PlaybackStatus", "s"), "Stopped");
    EXPECT_TRUE(metadata().empty());

    auto& center = media::NowPlayingInfoCenter::defaultCenter();
    center.setNowPlayingInfo(media::NowPlayingInfo { "2. Second", "Folder", "Someone", 2, 5, 30.5, "/tmp/thumb.jpg", "", "" });
    center.setPlaybackState(media::NowPlayingState::Playing);
    EXPECT_EQ(property("PlaybackStatus", "s"), "Playing");
    const auto entries = metadata();
    EXPECT_EQ(entries, (std::map<std::string, std::string> { { "mpris:trackid", "/org/kinora/queue/2" }, { "xesam:title", "2. Second" },
                           { "xesam:album", "Folder" }, { "xesam:artist", "Someone" }, { "xesam:trackNumber", "2" },
                           { "kinora:trackCount", "5" }, { "mpris:length", "30500000" }, { "mpris:artUrl", "file:///tmp/thumb.jpg" } }));
    center.setPlaybackState(media::NowPlayingState::Paused);
    EXPECT_EQ(property("PlaybackStatus", "s"), "Paused");
}

TEST_F(MprisServiceTest, AChangeIsAnnouncedToListeners)
{
    bool announced = false;
    sd_bus_slot* slot = nullptr;
    // The non-capturing lambda gets the flag's address through the userdata pointer.
    ASSERT_GE(sd_bus_match_signal(client->bus(), &slot, nullptr, MprisService::kObjectPath, "org.freedesktop.DBus.Properties",
                  "PropertiesChanged",
                  [](sd_bus_message*, void* flag, sd_bus_error*) {
                      *static_cast<bool*>(flag) = true;
                      return 0;
                  },
                  &announced),
        0);
    media::NowPlayingInfoCenter::defaultCenter().setPlaybackState(media::NowPlayingState::Playing);
    const auto limit = std::chrono::steady_clock::now() + 10s;
    // Messages are processed until none are left, then the client waits up to 100000 µs (100 ms)
    // for more. The whole wait gives up after 10 s.
    while (!announced && std::chrono::steady_clock::now() < limit) {
        if (sd_bus_process(client->bus(), nullptr) > 0)
            continue;
        sd_bus_wait(client->bus(), 100000);
    }
    sd_bus_slot_unref(slot);
    EXPECT_TRUE(announced);
}

// A paused manual player of a 120 s clip, 10 s in at full volume, as the player of what
// plays.
class MprisPlayerTest : public MprisServiceTest {
protected:
    static constexpr const char* kClip = "https://media.test/clip.mp4";

    void SetUp() override
    {
        MprisServiceTest::SetUp();
        // Stops when the base `SetUp` failed, since `service` or `client` may then be unset.
        if (HasFatalFailure())
            return;
        // This duration is what later appears as mpris:length. `NowPlayingInfo` here sets no
        // length.
        catalog->setDuration(kClip, 120.0);
        player = catalog->makePlayer();
        player->replaceCurrentItem(kClip);
        // Runs work posted by `replaceCurrentItem` before the seek to 10 s.
        loop->runUntilIdle();
        player->seek(10);
        auto& center = media::NowPlayingInfoCenter::defaultCenter();
        media::NowPlayingInfo info;
        info.title = "Clip";
        info.artworkUrl = "https://i.test/vi/abc/0.jpg";
        info.url = "https://www.test/watch?v=abc";
        center.setNowPlayingInfo(info);
        // With a player attached, Position, CanSeek, Volume and Rate are served from it.
        center.setPlayer(player);
        center.setPlaybackState(media::NowPlayingState::Paused);
    }
    void TearDown() override
    {
        // The center outlives the test, so it must let go of the player before the player is
        // released.
        media::NowPlayingInfoCenter::defaultCenter().setPlayer({});
        player.reset();
        MprisServiceTest::TearDown();
    }

    // A failed get or read returns a value-initialised T (0 or 0.0). Booleans ("b") read into an
    // int.
    template <typename T> T read(const char* name, const char* signature)
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        T value {};
        if (sd_bus_get_property(client->bus(), service->busName().c_str(), MprisService::kObjectPath, "org.mpris.MediaPlayer2.Player", name, &error, &reply, signature) >= 0)
            sd_bus_message_read(reply, signature, &value);
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        return value;
    }
    // Runs the loop after the set, so the player already shows the change when this returns. The
    // result reports only whether the bus call succeeded.
    template <typename T> bool write(const char* name, const char* signature, T value)
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int r = sd_bus_set_property(client->bus(), service->busName().c_str(), MprisService::kObjectPath, "org.mpris.MediaPlayer2.Player", name, &error, signature, value);
        sd_bus_error_free(&error);
        loop->runUntilIdle();
        return r >= 0;
    }
    template <typename... Args> bool callWith(const char* method, const char* signature, Args... args)
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int r = sd_bus_call_method(client->bus(), service->busName().c_str(), MprisService::kObjectPath, "org.mpris.MediaPlayer2.Player", method, &error, nullptr, signature, args...);
        sd_bus_error_free(&error);
        // The service hands the command to the main run loop.
        loop->runUntilIdle();
        return r >= 0;
    }
    // Position is in microseconds, as int64 "x".
    std::int64_t position() { return read<std::int64_t>("Position", "x"); }

    std::shared_ptr<media::ManualMediaCatalog> catalog = std::make_shared<media::ManualMediaCatalog>();
    std::shared_ptr<media::ManualMediaPlayer> player;
};

TEST_F(MprisPlayerTest, SetPositionAndSeekMoveThePlayerAndAreAnnounced)
{
    std::vector<std::int64_t> seeked;
    sd_bus_slot* slot = nullptr;
    ASSERT_GE(sd_bus_match_signal(client->bus(), &slot, nullptr, MprisService::kObjectPath, "org.mpris.MediaPlayer2.Player", "Seeked",
                  [](sd_bus_message* m, void* list, sd_bus_error*) {
                      std::int64_t at = 0;
                      if (sd_bus_message_read(m, "x", &at) >= 0)
                          static_cast<std::vector<std::int64_t>*>(list)->push_back(at);
                      return 0;
                  },
                  &seeked),
        0);
    // 10 s into the clip is 10'000'000 µs.
    EXPECT_EQ(position(), 10'000'000);
    EXPECT_EQ(read<int>("CanSeek", "b"), 1);

    struct Step {
        const char* what;
        std::function<bool()> call;
        std::int64_t expected; // microseconds
        bool seeks;
    };
    const Step steps[] = {
        { "SetPosition", [&] { return callWith("SetPosition", "ox", "/org/kinora/queue/0", std::int64_t { 30'000'000 }); }, 30'000'000, true },
        { "Seek forward", [&] { return callWith("Seek", "x", std::int64_t { 5'000'000 }); }, 35'000'000, true },
        { "Seek back past the start", [&] { return callWith("Seek", "x", std::int64_t { -60'000'000 }); }, 0, true },
        { "SetPosition of another track", [&] { return callWith("SetPosition", "ox", "/org/kinora/queue/7", std::int64_t { 50'000'000 }); }, 0, false },
        { "SetPosition past the end", [&] { return callWith("SetPosition", "ox", "/org/kinora/queue/0", std::int64_t { 500'000'000 }); }, 0, false },
    };
    // Seeks in quick succession are announced once, with where the last went; each step
    // therefore waits for its announcement before the next.
    const auto awaitSeeked = [&](std::size_t count) {
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (seeked.size() < count && std::chrono::steady_clock::now() < limit) {
            if (sd_bus_process(client->bus(), nullptr) > 0)
                continue;
            sd_bus_wait(client->bus(), 100000);
        }
    };
    std::size_t announced = 0;
    for (const auto& step : steps) {
        EXPECT_TRUE(step.call()) << step.what;
        // `currentTime` is in seconds, so microseconds are divided by 1e6 and compared within 1
        // ms.
        EXPECT_NEAR(player->currentTime(), double(step.expected) / 1e6, 0.001) << step.what;
        EXPECT_EQ(position(), step.expected) << step.what;
        if (step.seeks)
            awaitSeeked(++announced);
    }
    sd_bus_slot_unref(slot);
    // The exact list also proves that the two ignored SetPosition calls sent no Seeked.
    EXPECT_EQ(seeked, (std::vector<std::int64_t> { 30'000'000, 35'000'000, 0 }));
}

TEST_F(MprisPlayerTest, VolumeAndRateAreReadAndSet)
{
    // 1.0 is the full volume the fixture starts with.
    EXPECT_DOUBLE_EQ(read<double>("Volume", "d"), 1.0);
    EXPECT_TRUE(write("Volume", "d", 0.25));
    EXPECT_FLOAT_EQ(player->volume(), 0.25f);
    EXPECT_DOUBLE_EQ(read<double>("Volume", "d"), 0.25);
    // 3.0 is clamped to 1.0 on the player.
    EXPECT_TRUE(write("Volume", "d", 3.0));
    EXPECT_FLOAT_EQ(player->volume(), 1.0f);

    // Paused, a rate waits; playing, it applies within the rates offered.
    EXPECT_TRUE(write("Rate", "d", 1.5));
    // The player stays at rate 0 while paused.
    EXPECT_EQ(player->rate(), 0.0f);
    player->play();
    EXPECT_TRUE(write("Rate", "d", 1.5));
    EXPECT_FLOAT_EQ(player->rate(), 1.5f);
    EXPECT_DOUBLE_EQ(read<double>("Rate", "d"), 1.5);
    EXPECT_TRUE(write("Rate", "d", 8.0));
    // 8.0 is clamped to the service's MaximumRate.
    EXPECT_FLOAT_EQ(player->rate(), float(read<double>("MaximumRate", "d")));
}

TEST_F(MprisPlayerTest, MetadataCarriesTheLengthThePictureAndTheAddress)
{
    const auto entries = metadata();
    // 120 s from the catalog gives 120000000 µs. The https artwork URL passes unchanged, unlike
    // the local path in the earlier test.
    EXPECT_EQ(entries.at("mpris:length"), "120000000");
    EXPECT_EQ(entries.at("mpris:artUrl"), "https://i.test/vi/abc/0.jpg");
    EXPECT_EQ(entries.at("xesam:url"), "https://www.test/watch?v=abc");
    // With no player attached, CanSeek reads false and Position reads 0.
    media::NowPlayingInfoCenter::defaultCenter().setPlayer({});
    EXPECT_EQ(read<int>("CanSeek", "b"), 0);
    EXPECT_EQ(position(), 0);
}

TEST(MprisServiceStart, WithoutABusItFailsAsAValue)
{
    // No fixture and no main RunLoop are set up here. An unreachable bus address must yield an
    // error result rather than a service.
    auto started = MprisService::start([](const RemoteControlEvent&) {}, "unix:path=/nonexistent/kinora-no-bus");
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().localizedDescription().find("no session bus"), std::string::npos);
}

} // namespace
