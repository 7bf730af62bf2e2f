// `kinora play` as a person runs it from a terminal, in a child process: the desktop's media
// keys and applets reach it over the session bus (a private one here), SIGTERM ends it as
// "q" does, and without a sound device it says so in one line.

#include "platform/media/SoundLibraryMessages.h"
#include "tests/cache/KinoraProcess.h"
#include "tests/cache/StoreTestSupport.h"
#include "tests/platform/mpris/MprisTestSupport.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/Wait.h"
#include "tools/kinora-sim/Server.h"

#include <fstream>

namespace kinora::testing {
namespace {

constexpr auto kLimit = std::chrono::seconds(60);

class TerminalMediaKeysTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
        ASSERT_TRUE(server.start().ok());
        // Two finished downloads whose files are real clips of the stand-in.
        server.withCatalogue([&](const sim::Catalogue& catalogue) {
            for (const auto& video : catalogue.videos()) {
                const bool has18 = std::any_of(video.streams.begin(), video.streams.end(), [](const auto& s) { return s.itag == 18; });
                if (has18 && !video.isMovie() && video.playability == sim::Playability::Normal && ids.size() < 2)
                    ids.push_back(video.id);
            }
        });
        ASSERT_EQ(ids.size(), 2u);
        for (const auto& videoID : ids) {
            ASSERT_TRUE(server.setRealMedia(videoID, 3));
            const auto video = addVideo(videoID, KNVideoState::Finished);
            ASSERT_TRUE(video);
            const auto path = video->path();
            ASSERT_TRUE(path.ok());
            std::filesystem::create_directories(path->parent_path());
            std::ofstream(*path, std::ios::binary) << server.streamBytes(videoID, 18, 0, 64 * 1024 * 1024);
        }
    }

    // The child's JSON lines that start an entry, by index.
    int startsOf(const KinoraProcess& process, int index) const
    {
        const std::string needle = "\"event\":\"start\",\"index\":" + std::to_string(index);
        int count = 0;
        const auto out = process.out();
        for (auto at = out.find(needle); at != std::string::npos; at = out.find(needle, at + 1))
            ++count;
        return count;
    }

    PrivateBus bus;
    sim::Server server;
    std::vector<std::string> ids;
};

TEST_F(TerminalMediaKeysTest, MediaKeysReachThePlayerSigtermEndsItAsQuitDoesAndTheSoundLibrariesStayQuiet)
{
    const ScopedEnvironment session("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());
    // No sound device, whatever this machine has: the sound libraries fail as they do on a
    // server, and would say so at length.
    const ScopedEnvironment noPipeWire("PIPEWIRE_REMOTE", "/nonexistent/kinora-pipewire");
    const ScopedEnvironment noPulse("PULSE_SERVER", "unix:/nonexistent/kinora-pulse");
    const ScopedEnvironment noAlsa("ALSA_CARD", "KinoraNoSuchCard");
    // Repeating the first entry, so only a Next moves on.
    KinoraProcess play(m_env.home(), server.baseUrl(), { "play", "--json", "--no-video", "--repeat", "one", "--", ids[0], ids[1] });
    MprisClient client(bus.address());
    ASSERT_TRUE(client.ok());
    // A name of its own, beside the window's.
    const std::string name = std::string(platform::mpris::MprisService::kBusName) + ".instance" + std::to_string(play.pid());
    ASSERT_TRUE(waitUntil([&] { return mprisPlayerProperty(client, name, "PlaybackStatus") == "Playing"; }, kLimit))
        << play.out() << play.err();
    EXPECT_EQ(startsOf(play, 1), 0);

    EXPECT_EQ(client.call(name, "org.mpris.MediaPlayer2.Player", "Next"), "");
    ASSERT_TRUE(waitUntil([&] { return startsOf(play, 1) > 0; }, kLimit)) << play.out() << play.err();
    EXPECT_TRUE(waitUntil([&] { return mprisPlayerProperty(client, name, "PlaybackStatus") == "Playing"; }, kLimit));

    ::kill(play.pid(), SIGTERM);
    EXPECT_EQ(play.exitStatus(kLimit), 0) << play.err();
    EXPECT_NE(play.out().find("\"event\":\"quit\""), std::string::npos) << play.out();
    // The sound libraries' own messages stay off the terminal; one line says there is no sound.
    const auto err = play.err();
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
    EXPECT_EQ(err.find("pw."), std::string::npos) << err;
    const std::string noSound = platform::media::SoundLibraryMessages::kNoSoundOutput;
    EXPECT_NE(err.find(noSound), std::string::npos) << err;
    EXPECT_EQ(err.find(noSound), err.rfind(noSound)) << err;
}

} // namespace
} // namespace kinora::testing
