/*
 * Exercises the simulator's media service over HTTP: the video information answer and its stream
 * map, signed and ranged stream downloads, per-video and global fault modes, held streams, very
 * large generated streams, real media clips and thumbnails. Most tests use the shared SimTest
 * fixture's server and client, and compare each downloaded body with server().streamBytes(id,
 * itag, offset, length), the server's own view of the same bytes. Faults and stream sizes set on
 * the fixture's server stay in force for later requests in the same test until they are replaced
 * or cleared. One test builds its own Server with real media turned on and a cache folder.
 */
#include "SimTestSupport.h"

#include "tools/kinora-sim/UrlCoding.h"

#include <climits>
#include <condition_variable>
#include <filesystem>
#include <unistd.h>
#include <map>
#include <mutex>
#include <thread>

namespace sim::testing {
namespace {

using MediaServiceTest = SimTest;

// Reads a video information answer the way the player's resolver does: the map runs
// from after its name to the next "&", is decoded once, and each value twice more.
std::vector<std::map<std::string, std::string>> streamMap(const std::string& body, bool& last)
{
    // The map is only found by this exact field name; without it the result is empty and last is
    // left untouched.
    const std::string name = "url_encoded_fmt_stream_map=";
    const auto start = body.find(name);
    if (start == std::string::npos)
        return {};
    // last is true when no field follows the map, which the callers check for both layouts.
    const auto end = body.find('&', start + name.size());
    last = end == std::string::npos;
    // When end is npos the length wraps to a huge value, and substr clamps it to the rest of the
    // body.
    const auto map = UrlCoding::decode(body.substr(start + name.size(), end - start - name.size()), false);
    std::vector<std::map<std::string, std::string>> entries;
    std::size_t from = 0;
    // Using <= with the comma clamped to map.size() makes the text after the final comma a last
    // entry, e.g. "a,b" (size 3) gives "a" then "b" and stops once from is 4; an empty map still
    // yields one empty entry.
    while (from <= map.size()) {
        const auto comma = std::min(map.find(',', from), map.size());
        std::map<std::string, std::string> entry;
        for (const auto& [key, value] : UrlCoding::parsePairs(map.substr(from, comma - from)))
            entry[key] = UrlCoding::decode(UrlCoding::decode(value, false), false);
        entries.push_back(entry);
        from = comma + 1;
    }
    return entries;
}

std::string videoInfo(const std::string& id)
{
    // The query leads with "&" and passes the player's extra fields, so the server must parse the
    // request as the player sends it.
    auto response = SimTest::client().Get("/get_video_info?&video_id=" + id + "&el=v&ps=default&eurl=&gl=US&hl=en");
    // A failed request is recorded as a test failure but still returns an empty body, so callers
    // see no map rather than crashing.
    EXPECT_TRUE(response && response->status == 200);
    return response ? response->body : std::string();
}

TEST_F(MediaServiceTest, StreamMapLeadsToSignedStreamsOfTheRightType)
{
    const auto id = example("playable");
    // Starts true so the check below shows streamMap cleared it when a field follows the map.
    bool last = true;
    const auto entries = streamMap(videoInfo(id), last);
    EXPECT_FALSE(last);
    ASSERT_FALSE(entries.empty());
    auto http = client();
    bool sawPlayerFormat = false;
    for (const auto& entry : entries) {
        for (const char* key : { "itag", "url", "sig", "type", "quality" })
            EXPECT_TRUE(entry.contains(key)) << key;
        const int itag = std::stoi(entry.at("itag"));
        // At least one entry must carry itag 18, 22, 36 or 37; the other itags alone do not
        // satisfy the test.
        sawPlayerFormat = sawPlayerFormat || itag == 18 || itag == 22 || itag == 36 || itag == 37;
        // A stream URL is only usable once its sig value is appended as the signature parameter.
        const auto url = entry.at("url") + "&signature=" + entry.at("sig");
        // bytes=0-4095 is inclusive, hence 4096 bytes from offset 0 in the comparison below.
        auto response = http.Get(local(url), { { "Range", "bytes=0-4095" } });
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 206);
        EXPECT_EQ(response->body, server().streamBytes(id, itag, 0, 4096));
        const auto type = response->get_header_value("Content-Type");
        const std::map<int, std::string> types { { 5, "video/x-flv" }, { 17, "video/3gpp" }, { 18, "video/mp4" }, { 22, "video/mp4" },
            { 34, "video/x-flv" }, { 36, "video/3gpp" }, { 37, "video/mp4" }, { 43, "video/webm" } };
        EXPECT_EQ(type, types.at(itag));
        // rfind at position 0 checks that the entry's type starts with the Content-Type the server
        // sent.
        EXPECT_EQ(entry.at("type").rfind(type, 0), 0u);

        // The same URL without its signature must be refused.
        auto unsigned_ = http.Get(local(entry.at("url")));
        EXPECT_EQ(unsigned_->status, 403);
    }
    EXPECT_TRUE(sawPlayerFormat);
}

TEST_F(MediaServiceTest, VideosThatCannotBeResolved)
{
    // A failed lookup still answers 200 but starts with status=fail& and carries no stream map.
    EXPECT_EQ(videoInfo(example("fails")).rfind("status=fail&", 0), 0u);
    EXPECT_EQ(videoInfo(example("fails")).find("url_encoded_fmt_stream_map"), std::string::npos);
    EXPECT_EQ(videoInfo("doesNotExist").rfind("status=fail&", 0), 0u);

    // Starts false so that only streamMap can make it true, when the map is the answer's final
    // field.
    bool last = false;
    EXPECT_FALSE(streamMap(videoInfo(example("mapLast")), last).empty());
    EXPECT_TRUE(last);

    // Every entry must carry one of itags 5, 17 or 43, none of the formats the first test
    // requires.
    for (const auto& entry : streamMap(videoInfo(example("unsupportedOnly")), last)) {
        const auto itag = entry.at("itag");
        EXPECT_TRUE(itag == "5" || itag == "17" || itag == "43") << itag;
    }
}

TEST_F(MediaServiceTest, WholeStreamMatchesItsContentAndRangesSlice)
{
    const auto id = example("playable");
    // 1 MiB plus 12345 is 1060921 bytes, so the end of the stream does not fall on a whole
    // mebibyte.
    server().setStreamSize(id, 18, (1 << 20) + 12345);
    auto http = client();
    auto whole = http.Get(local(server().streamUrl(id, 18)));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body.size(), (1u << 20) + 12345);
    EXPECT_EQ(whole->body, server().streamBytes(id, 18, 0, whole->body.size()));

    struct Case {
        std::string range;
        int status;
        std::string contentRange;
        std::size_t first, length;
    };
    const std::size_t size = (1 << 20) + 12345;
    const std::vector<Case> cases {
        { "bytes=1000-", 206, "bytes 1000-" + std::to_string(size - 1) + "/" + std::to_string(size), 1000, size - 1000 },
        { "bytes=10-19", 206, "bytes 10-19/" + std::to_string(size), 10, 10 },
        { "bytes=-100", 206, "bytes " + std::to_string(size - 100) + "-" + std::to_string(size - 1) + "/" + std::to_string(size), size - 100, 100 },
        { "bytes=" + std::to_string(size) + "-", 416, "bytes */" + std::to_string(size), 0, 0 },
        { "bytes=0-0,5-9", 200, "", 0, size },
    };
    for (const auto& c : cases) {
        auto response = http.Get(local(server().streamUrl(id, 18)), { { "Range", c.range } });
        ASSERT_TRUE(response) << c.range;
        EXPECT_EQ(response->status, c.status) << c.range;
        EXPECT_EQ(response->get_header_value("Content-Range"), c.contentRange) << c.range;
        if (c.status != 416) {
            EXPECT_EQ(response->body, server().streamBytes(id, 18, c.first, c.length)) << c.range;
        }
    }
}

TEST_F(MediaServiceTest, FaultModes)
{
    const auto id = example("playable");
    server().setStreamSize(id, 18, 300000);
    const auto path = local(server().streamUrl(id, 18));
    auto http = client();

    for (int status : { 403, 404, 500 }) {
        // Each call replaces the previous fault on this video, so every status is tried on its
        // own.
        server().setFault(id, FaultMode::answering(status));
        EXPECT_EQ(http.Get(path)->status, status);
    }

    server().setFault(id, FaultMode::ignoringRange());
    // With the range ignored the answer is a plain 200 carrying all 300000 bytes.
    auto ignored = http.Get(path, { { "Range", "bytes=1000-" } });
    EXPECT_EQ(ignored->status, 200);
    EXPECT_EQ(ignored->body.size(), 300000u);

    server().setFault(id, FaultMode::closingAfter(5000));
    std::string received;
    // The content receiver collects whatever bytes arrive before the connection closes; returning
    // true keeps reading.
    auto cut = http.Get(path, [&](const char* data, std::size_t length) {
        received.append(data, length);
        return true;
    });
    // A cut may show up as a failed request or as a short body, so only a complete 200 answer is
    // rejected.
    EXPECT_FALSE(cut && cut->status == 200 && received.size() == 300000u);
    EXPECT_EQ(received, server().streamBytes(id, 18, 0, 5000));

    // A fault for one request, then the stream is whole again; a resumed range completes it.
    server().setFault(id, FaultMode::closingAfter(1000).forRequests(1));
    received.clear();
    http.Get(path, [&](const char* data, std::size_t length) {
        received.append(data, length);
        return true;
    });
    EXPECT_EQ(received.size(), 1000u);
    // The resumed request gets no fault, so it returns bytes 1000 to the end as 206.
    auto rest = http.Get(path, { { "Range", "bytes=1000-" } });
    EXPECT_EQ(rest->status, 206);
    EXPECT_EQ(received + rest->body, server().streamBytes(id, 18, 0, 300000));

    // Throttled content still arrives intact; the global fault applies to every video.
    server().clearFaults();
    server().setGlobalFault(FaultMode::throttledTo(4 << 20));
    auto slow = http.Get(path, { { "Range", "bytes=0-65535" } });
    // Bytes 0-65535 are 65536 bytes, which must match exactly despite the slowdown.
    EXPECT_EQ(slow->body, server().streamBytes(id, 18, 0, 65536));
}

// A held stream sends the bytes before its hold point, waits there for as long as the test
// likes, and goes on with the rest once released; a release only frees streams that had
// started, and clearing the faults frees the held ones too.
TEST_F(MediaServiceTest, HeldStreamsWaitUntilReleased)
{
    const auto id = example("playable");
    server().setStreamSize(id, 18, 300000);
    const auto path = local(server().streamUrl(id, 18));

    // Shared between the test thread and one download thread; received and done change only under
    // mutex, and every change notifies changed.
    struct Reader {
        std::mutex mutex;
        std::condition_variable changed;
        std::string received; // guarded by mutex
        bool done { false };  // guarded by mutex

        bool waitFor(const std::function<bool()>& predicate)
        {
            std::unique_lock lock(mutex);
            // Returns false if the predicate still fails after 20 seconds, so a stuck stream fails
            // the test instead of hanging it.
            return changed.wait_for(lock, std::chrono::seconds(20), predicate);
        }
    };
    auto read = [&](Reader& reader) {
        // The thread holds reader by reference, so it must be joined before the Reader goes out of
        // scope, as each use below does.
        return std::thread([&reader, path] {
            auto http = client();
            http.Get(path, [&](const char* data, std::size_t length) {
                std::lock_guard lock(reader.mutex);
                reader.received.append(data, length);
                reader.changed.notify_all();
                return true;
            });
            std::lock_guard lock(reader.mutex);
            reader.done = true;
            reader.changed.notify_all();
        });
    };
    // Polls the server's own count of held streams, since client bytes arriving do not prove the
    // server has reached its hold point.
    auto waitUntilHeld = [&](std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (server().heldCount(id) != count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return server().heldCount(id) == count;
    };

    for (const bool byClearing : { false, true }) {
        server().setFault(id, FaultMode::holdingAfter(5000));
        Reader reader;
        auto thread = read(reader);
        // The first 5000 bytes arrive before the hold, so waiting for them confirms the stream
        // started.
        EXPECT_TRUE(reader.waitFor([&] { return reader.received.size() >= 5000; }));
        EXPECT_TRUE(waitUntilHeld(1));
        {
            std::lock_guard lock(reader.mutex);
            EXPECT_EQ(reader.received, server().streamBytes(id, 18, 0, 5000));
            // Not done while held: the download is still open, waiting at byte 5000.
            EXPECT_FALSE(reader.done);
        }
        if (byClearing)
            server().clearFaults();
        else
            server().releaseHeld(id);
        EXPECT_TRUE(reader.waitFor([&] { return reader.done; }));
        thread.join();
        EXPECT_EQ(reader.received, server().streamBytes(id, 18, 0, 300000)) << "released by clearing: " << byClearing;
        // Whichever way it was freed, no stream of this video stays held.
        EXPECT_EQ(server().heldCount(id), 0u);
    }

    // An earlier release does not free a stream that starts after it.
    server().releaseHeld(id);
    server().setFault(id, FaultMode::holdingAfter(1000).forRequests(1));
    Reader late;
    auto thread = read(late);
    EXPECT_TRUE(waitUntilHeld(1));
    // releaseAllHeld is the call that frees this stream.
    server().releaseAllHeld();
    EXPECT_TRUE(late.waitFor([&] { return late.done; }));
    thread.join();
    EXPECT_EQ(late.received.size(), 300000u);
}

TEST_F(MediaServiceTest, LargerStreamsOnRequestAreServedWithoutBuffering)
{
    const auto id = example("playable");
    // 5 GiB is 5368709120 bytes, so the server must produce the requested slice without building
    // the whole stream.
    const std::uint64_t size = 5ull << 30; // far more than memory would hold twice
    ASSERT_TRUE(server().setStreamSize(id, 18, size));
    // Asks only for the last 10 bytes, 5368709110-5368709119.
    auto tail = client().Get(local(server().streamUrl(id, 18)), { { "Range", "bytes=" + std::to_string(size - 10) + "-" } });
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->status, 206);
    EXPECT_EQ(tail->get_header_value("Content-Range"), "bytes " + std::to_string(size - 10) + "-" + std::to_string(size - 1) + "/" + std::to_string(size));
    EXPECT_EQ(tail->body, server().streamBytes(id, 18, size - 10, 10));
}

// Real media: each itag's stream is a clip in its container, the entry gives the clip's
// duration, ranges slice the clip and streamBytes reads it.
TEST_F(MediaServiceTest, RealMediaIsAClipInEachItagsContainer)
{
    const auto id = example("playable");
    // Makes each itag of this one video a 4-second clip, which the feed entry's duration then
    // reports.
    ASSERT_TRUE(server().setRealMedia(id, 4));
    AtomDocument entry(client().Get("/feeds/api/videos/" + id)->body);
    EXPECT_EQ(entry.value("//yt:duration/@seconds"), "4");

    std::vector<int> itags;
    // The itags are read through the server's catalogue so every stream of the video is checked.
    server().withCatalogue([&](const Catalogue& catalogue) {
        for (const auto& stream : catalogue.video(id)->streams)
            itags.push_back(stream.itag);
    });
    ASSERT_FALSE(itags.empty());
    // Maps each Content-Type to the offset and bytes where its container's leading signature sits.
    const std::map<std::string, std::pair<std::size_t, std::string>> magic {
        { "video/mp4", { 4, "ftyp" } }, { "video/3gpp", { 4, "ftyp" } }, { "video/x-flv", { 0, "FLV" } },
        { "video/webm", { 0, "\x1a\x45\xdf\xa3" } },
    };
    auto http = client();
    for (int itag : itags) {
        SCOPED_TRACE("itag " + std::to_string(itag));
        auto whole = http.Get(local(server().streamUrl(id, itag)));
        ASSERT_TRUE(whole);
        ASSERT_EQ(whole->status, 200);
        const auto& [offset, bytes] = magic.at(whole->get_header_value("Content-Type"));
        EXPECT_EQ(whole->body.substr(offset, bytes.size()), bytes);
        // Clips are small, unlike the catalogue's generated sizes.
        EXPECT_LT(whole->body.size(), 1024u * 1024u);
        // Asking for 64 MiB, more than the clip holds, still equals the whole body, so streamBytes
        // stops at the clip's end.
        EXPECT_EQ(whole->body, server().streamBytes(id, itag, 0, 64 * 1024 * 1024));
        auto slice = http.Get(local(server().streamUrl(id, itag)), { { "Range", "bytes=100-199" } });
        ASSERT_TRUE(slice);
        EXPECT_EQ(slice->status, 206);
        EXPECT_EQ(slice->body, whole->body.substr(100, 100));
        EXPECT_EQ(slice->get_header_value("Content-Range"), "bytes 100-199/" + std::to_string(whole->body.size()));
    }

    // Other videos keep their generated bytes.
    auto other = http.Get(local(server().streamUrl(example("mapLast"), 18)), { { "Range", "bytes=0-0" } });
    ASSERT_TRUE(other);
    const auto total = other->get_header_value("Content-Range");
    // The total after "/" in the Content-Range gives the other video's size without downloading
    // it.
    EXPECT_GE(std::stoull(total.substr(total.find('/') + 1)), 1024u * 1024u);
}

// With the option for every video, any video's stream is a clip of its catalogue duration,
// made in the cache folder the options name.
TEST(RealMediaOptionTest, EveryVideoServesAClipOfItsDuration)
{
    // The process id in the folder name keeps concurrent runs from sharing clip files.
    const auto cache = std::filesystem::temp_directory_path() / ("kinora-sim-clips-" + std::to_string(::getpid()));
    ServerOptions options;
    options.seed = 7;
    options.realMedia = true;
    options.mediaCacheDirectory = cache;
    Server real(options);
    ASSERT_TRUE(real.start().ok());
    // The shortest ordinary video keeps the clip quick to make.
    std::string id;
    int shortest = INT_MAX;
    real.withCatalogue([&](const Catalogue& catalogue) {
        for (const auto& video : catalogue.videos())
            for (const auto& stream : video.streams)
                if (stream.itag == 18 && video.playability == Playability::Normal && video.durationSeconds < shortest) {
                    shortest = video.durationSeconds;
                    id = video.id;
                }
    });
    ASSERT_FALSE(id.empty());
    httplib::Client http("127.0.0.1", real.port());
    // Allows 60 seconds because the clip is made when first requested.
    http.set_read_timeout(60);
    // The stream URL is absolute; removing baseUrl leaves the path this client needs.
    auto response = http.Get(real.streamUrl(id, 18).substr(real.baseUrl().size()));
    ASSERT_TRUE(response);
    ASSERT_EQ(response->status, 200);
    EXPECT_EQ(response->body.substr(4, 4), "ftyp");
    EXPECT_EQ(response->body, real.streamBytes(id, 18, 0, 64 * 1024 * 1024));
    // Made once, in the folder the options name.
    std::size_t clips = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cache))
        clips += entry.path().extension() == ".mp4" && std::filesystem::file_size(entry.path()) == response->body.size();
    EXPECT_EQ(clips, 1u);
    real.stop();
    std::filesystem::remove_all(cache);
}

TEST_F(MediaServiceTest, ThumbnailsAreRealJpegsOfTheirWidth)
{
    auto http = client();
    const auto id = example("playable");
    const AtomDocument entry(http.Get("/feeds/api/videos/" + id)->body);
    // URLs and widths are paired by index, so both lists must come back in the same order.
    const auto urls = entry.values("//media:group/media:thumbnail/@url");
    const auto widths = entry.values("//media:group/media:thumbnail/@width");
    ASSERT_GE(urls.size(), 3u);
    for (std::size_t i = 0; i < urls.size(); ++i) {
        auto image = http.Get(local(urls[i]));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->get_header_value("Content-Type"), "image/jpeg");
        // At least 200 bytes so the start marker and frame header reads stay in range.
        ASSERT_GT(image->body.size(), 200u);
        EXPECT_EQ(static_cast<unsigned char>(image->body[0]), 0xFF);
        EXPECT_EQ(static_cast<unsigned char>(image->body[1]), 0xD8);
        // The width in the baseline frame header (SOF0) matches the entry's attribute.
        const auto sof = image->body.find("\xFF\xC0");
        ASSERT_NE(sof, std::string::npos);
        // After the two marker bytes come a 2-byte length, 1 precision byte and a 2-byte height,
        // so the big-endian width sits at offsets 7 and 8.
        const int width = (static_cast<unsigned char>(image->body[sof + 7]) << 8) | static_cast<unsigned char>(image->body[sof + 8]);
        EXPECT_EQ(std::to_string(width), widths[i]);
    }
}

} // namespace
} // namespace sim::testing
