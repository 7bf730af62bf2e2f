#include "core/ServiceEndpoints.h"
#include "tests/cache/DownloadTestSupport.h"

#include <httplib.h>

#include <fstream>
#include <iterator>
#include <thread>

namespace kinora::testing {
namespace {

// A media host that answers wrongly in ways the stand-in service does not: the operation
// must not store such answers under the video's name, nor append them to its bytes.
class DownloadOddAnswersTest : public DownloadManagerTest {
public:
    enum class Mode { HtmlPage, PartialWithoutContentRange, PartialFromTheStart, PartialPage, Empty, EmptyWithoutLength, TextRefusal, Whole };

protected:
    static constexpr std::size_t kSize = 200'000;

    void SetUp() override
    {
        DownloadManagerTest::SetUp();
        for (std::size_t i = 0; i < kSize; ++i)
            m_content.push_back(static_cast<char>('a' + i % 26));
        m_server.Get("/get_video_info", [this](const httplib::Request&, httplib::Response& response) {
            // The map and its values encoded as the service does: "http://127.0.0.1:PORT/media?itag=18".
            const std::string url = "http%253A%252F%252F127.0.0.1%253A" + std::to_string(m_port) + "%252Fmedia%253Fitag%253D18";
            response.set_content("status=ok&url_encoded_fmt_stream_map=itag%3D18%26url%3D" + url + "%26sig%3DS&token=1", "text/plain");
        });
        m_server.Get("/media", [this](const httplib::Request& request, httplib::Response& response) { answer(request, response); });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        auto endpoints = ServiceEndpoints::withOverride("http://127.0.0.1:" + std::to_string(m_port));
        ASSERT_TRUE(endpoints.ok());
        ServiceEndpoints::setCurrent(*endpoints);
    }

    void TearDown() override
    {
        DownloadManagerTest::TearDown();
        m_server.stop();
        m_thread.join();
        ServiceEndpoints::setCurrent(ServiceEndpoints {});
    }


    void answer(const httplib::Request& request, httplib::Response& response)
    {
        {
            std::lock_guard lock(m_mutex);
            m_ranges.push_back(request.get_header_value("Range"));
        }
        // The library would apply the range itself; this host decides.
        const_cast<httplib::Request&>(request).ranges.clear();
        switch (m_mode.load()) {
        case Mode::HtmlPage:
            response.set_content("<html><body>Please sign in to the network</body></html>", "text/html");
            return;
        case Mode::PartialWithoutContentRange:
            response.status = 206;
            response.set_content(m_content.substr(1000), "video/mp4");
            return;
        case Mode::PartialFromTheStart:
            response.status = 206;
            response.set_header("Content-Range", "bytes 0-" + std::to_string(kSize - 1) + "/" + std::to_string(kSize));
            response.set_content(m_content, "video/mp4");
            return;
        case Mode::PartialPage:
            response.status = 206;
            response.set_header("Content-Range", "bytes 1000-1099/" + std::to_string(kSize));
            response.set_content(std::string(100, 'x'), "text/html");
            return;
        case Mode::Empty:
            response.set_content("", "video/mp4");
            return;
        case Mode::EmptyWithoutLength:
            response.set_chunked_content_provider("video/mp4", [](std::size_t, httplib::DataSink& sink) {
                sink.done();
                return true;
            });
            return;
        case Mode::TextRefusal:
            response.status = 403;
            response.set_content("Quota exceeded for this address\nRetry tomorrow\n", "text/plain");
            return;
        case Mode::Whole:
            response.set_content(m_content, "video/mp4");
            return;
        }
    }

    // A queued video whose temporary file holds its first 1000 bytes.
    std::shared_ptr<KNVideo> partlyDownloaded()
    {
        auto video = addVideo(id(1));
        EXPECT_TRUE(video->setTemp("99").ok());
        video->setSize(static_cast<std::int64_t>(kSize));
        m_services.stack->saveContext();
        std::filesystem::create_directories((*video->tempPath())->parent_path());
        std::ofstream(**video->tempPath(), std::ios::binary) << m_content.substr(0, 1000);
        return video;
    }

    static std::string readFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string lastRange()
    {
        std::lock_guard lock(m_mutex);
        return m_ranges.empty() ? std::string("(none)") : m_ranges.back();
    }

    std::size_t mediaRequests()
    {
        std::lock_guard lock(m_mutex);
        return m_ranges.size();
    }

    httplib::Server m_server;
    int m_port { 0 };
    std::thread m_thread;
    std::string m_content;
    std::atomic<Mode> m_mode { Mode::Whole };
    std::mutex m_mutex;
    std::vector<std::string> m_ranges; // guarded by m_mutex
};

TEST_F(DownloadOddAnswersTest, AnswersThatAreNotTheAskedBytesWriteNothingAndFail)
{
    struct Case {
        const char* name;
        Mode mode;
        std::size_t partialBytesAfter; // what is left to resume from
    };
    const Case cases[] = {
        { "an error page instead of the stream", Mode::HtmlPage, 1000 },
        { "a part without Content-Range", Mode::PartialWithoutContentRange, 0 },
        { "a part from another place", Mode::PartialFromTheStart, 0 },
        { "a part that is a page", Mode::PartialPage, 1000 },
    };
    startRealManager();
    for (const auto& c : cases) {
        m_mode = c.mode;
        auto video = partlyDownloaded();
        m_manager->downloadVideo(video);
        ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Failed && !m_manager->operationOfVideo(*video); })) << c.name;
        EXPECT_FALSE(std::filesystem::exists(*video->path())) << c.name;
        EXPECT_EQ(readFile(**video->tempPath()), m_content.substr(0, c.partialBytesAfter)) << c.name;
        EXPECT_EQ(lastRange(), "bytes=1000-") << c.name;

        // Once the host behaves, the retry ends with the file exactly once.
        m_mode = Mode::Whole;
        m_env.clock().advance(YCVideoDownloadService::kCheckInterval);
        ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Finished; })) << c.name;
        EXPECT_TRUE(readFile(*video->path()) == m_content) << c.name;
        m_services.cache->deleteObject(video);
        waitFor([&] { return m_manager->operations().empty(); });
    }
}

// Answers that can never become the video: each attempt fails without a byte gained, so
// the manager waits 5, 10, 20 seconds before the next ones instead of asking every five
// seconds for ever; the partial bytes stay, and the video shows why it failed.
struct FailingAnswer {
    const char* name;
    DownloadOddAnswersTest::Mode mode;
    const char* error;
};

// Printed by name, so a failing case names itself.
void PrintTo(const FailingAnswer& c, std::ostream* os) { *os << c.name; }

class DownloadFailingAnswersTest : public DownloadOddAnswersTest, public ::testing::WithParamInterface<FailingAnswer> { };

TEST_P(DownloadFailingAnswersTest, BackOffAndKeepThePartialBytes)
{
    const auto& answer = GetParam();
    m_mode = answer.mode;
    startRealManager();
    auto video = partlyDownloaded();
    m_manager->downloadVideo(video);
    for (const auto wait : { std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(20) }) {
        ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Failed && !m_manager->operationOfVideo(*video); }));
        EXPECT_EQ(video->downloadError(), answer.error);
        EXPECT_EQ(readFile(**video->tempPath()), m_content.substr(0, 1000));
        const auto requests = mediaRequests();
        m_env.clock().advance(wait - std::chrono::milliseconds(1));
        EXPECT_FALSE(m_manager->operationOfVideo(*video)) << "retried before " << wait.count() << " s";
        EXPECT_EQ(mediaRequests(), requests);
        m_env.clock().advance(std::chrono::milliseconds(1));
        EXPECT_TRUE(m_manager->operationOfVideo(*video)) << "not retried after " << wait.count() << " s";
    }
    EXPECT_EQ(m_manager->failuresWithoutProgress(id(1)), 3);
}

INSTANTIATE_TEST_SUITE_P(Answers, DownloadFailingAnswersTest,
    ::testing::Values(
        FailingAnswer { "HtmlPage", DownloadOddAnswersTest::Mode::HtmlPage, "The media host sent a text/html document instead of the video." },
        FailingAnswer { "EmptyWithLength", DownloadOddAnswersTest::Mode::Empty, "The media host sent an empty answer instead of the video." },
        FailingAnswer { "EmptyWithoutLength", DownloadOddAnswersTest::Mode::EmptyWithoutLength, "The media host sent an empty answer instead of the video." },
        FailingAnswer { "TextRefusal", DownloadOddAnswersTest::Mode::TextRefusal, "The media host refused the video with status 403 (Forbidden): Quota exceeded for this address." }),
    [](const ::testing::TestParamInfo<FailingAnswer>& info) { return std::string(info.param.name); });

TEST_F(DownloadOddAnswersTest, ADownloadDoesNotWaitForItsStartReport)
{
    // The main run loop does not turn until the whole body is on disk, so the start report
    // is applied after the answer: the transfer must not take state 0 for a stop order.
    startRealManager();
    auto video = addVideo(id(2));
    m_manager->downloadVideo(video);
    auto operation = std::dynamic_pointer_cast<YCVideoDownloadOperation>(m_manager->operationOfVideo(*video));
    ASSERT_TRUE(operation);
    // The resolver's answer needs the main run loop; from then on the loop stands still.
    // The start report may or may not have been applied by the time the answer is in (it is
    // posted right after the address is known); either way nothing later can be applied,
    // so the body must arrive without the main loop's help.
    ASSERT_TRUE(waitFor([&] { return operation->URL().has_value(); }));
    for (int i = 0; i < 5000 && operation->writtenBytes() < static_cast<std::int64_t>(kSize); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_LT(video->state(), KNVideoState::Finished);
    EXPECT_EQ(operation->writtenBytes(), static_cast<std::int64_t>(kSize));
    ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Finished; }));
}

} // namespace
} // namespace kinora::testing
