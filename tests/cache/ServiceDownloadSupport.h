/*
 * Fixture for end-to-end downloads. SetUp starts a simulated service server and points the service
 * endpoints at its address. TearDown first stops the manager and the store, then checks that only
 * permitted files remain under the home, and finally restores the default endpoints. The helpers
 * pick unused catalogue videos by their stream formats and shorten those streams. They also
 * produce the bytes a stream should hold, list the Range headers sent for streams, and step the
 * periodic check until a video finishes.
 */
#pragma once

#include "core/ServiceEndpoints.h"
#include "tests/cache/DownloadTestSupport.h"
#include "tools/kinora-sim/Server.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace kinora::testing {

// Real downloads from the stand-in service on loopback. After each test, every file under
// the home directory must be one the application may write: the store, the preferences,
// thumbnails, and media files in the two videos directories.
class ServiceDownloadTest : public DownloadManagerTest {
protected:
    void SetUp() override
    {
        DownloadManagerTest::SetUp();
        ASSERT_TRUE(m_server.start().ok());
        auto endpoints = ServiceEndpoints::withOverride(m_server.baseUrl());
        ASSERT_TRUE(endpoints.ok());
        // Set only after the server has started, so every request goes to its base URL.
        ServiceEndpoints::setCurrent(*endpoints);
    }

    void TearDown() override
    {
        // Base teardown first, so the manager has stopped writing before the files are checked.
        DownloadManagerTest::TearDown();
        expectOnlyApplicationFiles();
        // Restores the default endpoints so later tests do not reach this server.
        ServiceEndpoints::setCurrent(ServiceEndpoints {});
    }

    void expectOnlyApplicationFiles()
    {
        const auto home = m_env.home();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
            if (entry.is_directory())
                continue;
            const auto relative = std::filesystem::relative(entry.path(), home);
            const auto parent = relative.parent_path().string();
            const auto name = relative.filename().string();
            // Permitted: anything directly in the two videos directories, the thumbnails or
            // keyring directory, store files in Documents named from Kinoraview.CDBStore, and
            // three fixed files. For example Caches/videos/x passes while Caches/x fails.
            const bool allowed = parent == "Documents/videos" || parent == "Caches/videos" || parent == "Documents/thumbnails"
                || (parent == "Documents" && name.starts_with("Kinoraview.CDBStore")) || relative == "Preferences.plist"
                || relative == "Preferences.plist.lock" || relative == "Caches/downloads.lock" || parent == "keyring";
            EXPECT_TRUE(allowed) << "unexpected file " << relative;
        }
    }

    // A playable video offering every format of `with` and none of `without`; its streams
    // are made `size` bytes long so tests stay quick.
    std::string findVideo(const std::set<int>& with, const std::set<int>& without = {}, std::uint64_t size = kStreamSize)
    {
        std::string found;
        m_server.withCatalogue([&](const sim::Catalogue& catalogue) {
            for (const auto& video : catalogue.videos()) {
                // Skips videos an earlier call in this test already chose, so each call yields a
                // distinct video.
                if (video.playability != sim::Playability::Normal || m_used.contains(video.id))
                    continue;
                std::set<int> itags;
                for (const auto& stream : video.streams)
                    itags.insert(stream.itag);
                // Fits only when the video offers every itag of with and none of without; with
                // {18} and without {22}, a video offering 18 and 36 fits, one offering 18 and 22
                // does not.
                bool fits = true;
                for (int itag : with)
                    fits = fits && itags.contains(itag);
                for (int itag : without)
                    fits = fits && !itags.contains(itag);
                if (fits) {
                    found = video.id;
                    return;
                }
            }
        });
        // When nothing fits the test fails here but carries on with an empty ID.
        EXPECT_FALSE(found.empty());
        m_used.insert(found);
        // All four of these formats are set to the same size, so any one the manager picks has a
        // known length.
        for (int itag : { 18, 22, 36, 37 })
            m_server.setStreamSize(found, itag, size);
        return found;
    }

    std::string expectedBytes(const std::string& videoID, int itag, std::uint64_t size = kStreamSize)
    {
        // The first size bytes of the stream; size must match what findVideo set for a whole-file
        // comparison.
        return m_server.streamBytes(videoID, itag, 0, size);
    }

    static std::string readFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void writeFile(const std::filesystem::path& path, const std::string& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        // Creates missing parent directories and replaces any existing file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    // The stream requests sent, as "Range value" or "-" without one.
    std::vector<std::string> streamRanges() const
    {
        std::vector<std::string> ranges;
        for (const auto& request : m_server.requests()) {
            // Only stream fetches count; requests to other paths are skipped.
            if (request.path != "/videoplayback")
                continue;
            const auto range = request.header("Range");
            ranges.push_back(range.empty() ? "-" : range);
        }
        return ranges;
    }

    // Waits for the video to finish, letting the five-second check retry every failure.
    bool finishWithRetries(const std::shared_ptr<KNVideo>& video, int maximumRetries = 30)
    {
        // Up to maximumRetries + 1 waits of 60 s each, for Finished or for Failed with no
        // operation left. After a failure the manual clock moves one check interval so the manager
        // retries. False on a timed-out wait or when the retries run out.
        for (int attempt = 0; attempt <= maximumRetries; ++attempt) {
            if (!waitFor([&] { return video->state() == KNVideoState::Finished || (video->state() == KNVideoState::Failed && !m_manager->operationOfVideo(*video)); }, std::chrono::seconds(60)))
                return false;
            if (video->state() == KNVideoState::Finished)
                return true;
            m_env.clock().advance(YCVideoDownloadService::kCheckInterval);
        }
        return false;
    }

    // 3,145,728 + 4,321 = 3,150,049 bytes per stream.
    static constexpr std::uint64_t kStreamSize = 3 * 1024 * 1024 + 4321;

    sim::Server m_server;
    std::set<std::string> m_used;
};

} // namespace kinora::testing
