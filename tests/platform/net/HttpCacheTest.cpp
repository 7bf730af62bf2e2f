/*
 * Exercises HttpCache against the simulated server that NetTest provides. Each test builds caches
 * over the "HTTP" subdirectory of a temporary directory, with a clock that reads the fixture's
 * `now`, so moving `now` ages entries without any waiting. Requests go through the current
 * thread's HttpSession. The server's request log is the only way to tell a network answer from a
 * stored one: requestsFor counts the log entries for a path, or only the conditional ones. The
 * tests cover freshness and revalidation, what is never stored, least-recently-used eviction,
 * entries shared between cache instances over one directory, and a stale copy served when the
 * network fails.
 */
#include "platform/net/HttpCache.h"
#include "platform/net/HttpSession.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace platform::net::testing {
namespace {

using namespace std::chrono_literals;

// The cache in a directory of its own, on a clock the test moves.
class HttpCacheTest : public NetTest {
protected:
    // The default limit is 64 MiB (67108864 bytes). The clock lambda captures `this` and reads
    // `now` on each call, so later changes to `now` reach the cache, and the fixture must outlive
    // every cache built from these options.
    HttpCache::Options options(std::uint64_t maxBytes = 64ull * 1024 * 1024)
    {
        return { directory.path() / "HTTP", maxBytes, [this] { return now; } };
    }

    std::string someVideo()
    {
        std::string id;
        // front() needs a non-empty catalogue; several tests call this repeatedly and rely on
        // getting the same first video each time.
        server().withCatalogue([&](const sim::Catalogue& catalogue) { id = catalogue.videos().front().id; });
        return id;
    }
    std::string pictureUrl(const std::string& video, const char* name = "default.jpg") { return url("/vi/" + video + "/" + name); }

    // Requests for that path that reached the stand-in, and those among them that asked
    // about a copy (If-None-Match).
    int requestsFor(const std::string& address, bool conditionalOnly = false)
    {
        // Strips the server's base URL so the rest compares with the path in the request log. For
        // example, base + "/vi/X/default.jpg" gives "/vi/X/default.jpg". The address must start
        // with baseUrl().
        const auto path = address.substr(server().baseUrl().size());
        int count = 0;
        for (const auto& entry : server().requests()) {
            if (entry.path != path)
                continue;
            // Header names are compared with namesEqual, so a logged "if-none-match" counts the
            // same as "If-None-Match".
            const bool conditional = std::any_of(entry.headers.begin(), entry.headers.end(),
                [](const auto& field) { return HttpHeaders::namesEqual(field.first, "If-None-Match"); });
            // The bool adds 1 or 0. With conditionalOnly false every matching request counts; with
            // it true, only those that carried If-None-Match count.
            count += !conditionalOnly || conditional;
        }
        return count;
    }

    Result<HttpResponse> get(HttpCache& cache, const std::string& address)
    {
        return cache.perform(HttpSession::forCurrentThread(), HttpRequest::get(address));
    }

    kinora::testing::TemporaryDirectory directory;
    // Starts at the wall clock; only the tests move it, always forward by whole hours.
    std::chrono::system_clock::time_point now { std::chrono::system_clock::now() };
};

TEST_F(HttpCacheTest, AFreshPictureIsServedWithoutARequestAndAStaleOneIsAskedAbout)
{
    HttpCache cache(options());
    const auto picture = pictureUrl(someVideo());
    auto first = get(cache, picture);
    ASSERT_TRUE(first && first->status == 200);
    ASSERT_FALSE(first->body.empty());

    // The second get must add no request (count stays 1) and still return the first body and its
    // Content-Type.
    auto second = get(cache, picture);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 200);
    EXPECT_EQ(second->body, first->body);
    EXPECT_EQ(second->headers.value("Content-Type"), "image/jpeg");
    EXPECT_EQ(requestsFor(picture), 1) << "the stand-in's max-age of two hours";

    // Past its lifetime, unchanged: one conditional request, the stored body, renewed.
    now += 3h;
    // Three hours is past the two-hour max-age, so this get must ask the server. The log grows to
    // 2 entries, exactly 1 of them conditional, and the stored body comes back. The next get adds
    // nothing because the 304 renewed the entry.
    auto revalidated = get(cache, picture);
    ASSERT_TRUE(revalidated);
    EXPECT_EQ(revalidated->body, first->body);
    EXPECT_EQ(requestsFor(picture), 2);
    EXPECT_EQ(requestsFor(picture, true), 1);
    ASSERT_TRUE(get(cache, picture));
    EXPECT_EQ(requestsFor(picture), 2) << "the 304 renewed its lifetime";

    // Past it again and changed: the new picture.
    now += 3h;
    // Three more hours make the renewed entry stale again. Changing the picture means the
    // conditional request gets a new 200 body instead of a 304. That is request 3, and the two
    // gets after it are served from the replaced entry.
    server().changePicture(someVideo());
    auto changed = get(cache, picture);
    ASSERT_TRUE(changed && changed->status == 200);
    EXPECT_NE(changed->body, first->body);
    ASSERT_TRUE(get(cache, picture));
    EXPECT_EQ(get(cache, picture)->body, changed->body);
    EXPECT_EQ(requestsFor(picture), 3);
}

TEST_F(HttpCacheTest, WhatIsNotKeptGoesToTheNetworkEachTime)
{
    HttpCache cache(options());
    struct Case {
        const char* name;
        HttpRequest request;
    };
    const auto picture = pictureUrl(someVideo(), "mqdefault.jpg");
    HttpRequest ranged = HttpRequest::get(picture);
    // The cache must not answer a partial request from a full stored body, nor store the partial
    // answer.
    ranged.setByteRange(0, 99);
    HttpRequest authorized = HttpRequest::get(picture);
    authorized.headers.set("Authorization", "Bearer secret");
    const Case cases[] = {
        // A feed answer carries no lifetime and no validator.
        { "no lifetime, no validator", HttpRequest::get(url("/feeds/api/standardfeeds/top_rated")) },
        { "a byte range", ranged },
        { "an authorized request", authorized },
        { "not found", HttpRequest::get(url("/vi/no-such-video/default.jpg")) },
    };
    for (const auto& c : cases) {
        // Takes the text between the base URL and any '?'. When there is no '?', find returns
        // npos, the length wraps to a huge value, and substr clamps it to the rest of the string.
        const auto path = c.request.url.substr(server().baseUrl().size(), c.request.url.find('?') - server().baseUrl().size());
        // Cleared per case because "a byte range" and "an authorized request" use the same picture
        // path, and the count must start from zero for each.
        server().clearRequests();
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(cache.perform(HttpSession::forCurrentThread(), c.request)) << c.name;
        // Two performs leaving two log entries shows the first answer was neither stored nor used
        // for the second.
        EXPECT_EQ(requestsFor(url(path)), 2) << c.name;
    }
}

TEST_F(HttpCacheTest, TheLeastRecentlyUsedGoFirstPastTheLimit)
{
    std::vector<std::string> pictures;
    server().withCatalogue([&](const sim::Catalogue& catalogue) {
        // Pictures for the first twelve videos; the assertion below fails if the catalogue has
        // fewer.
        for (std::size_t i = 0; i < 12 && i < catalogue.videos().size(); ++i)
            pictures.push_back(url("/vi/" + catalogue.videos()[i].id + "/sddefault.jpg"));
    });
    ASSERT_EQ(pictures.size(), 12u);
    const auto stored = [&] {
        std::uint64_t total = 0;
        for (const auto& entry : std::filesystem::directory_iterator(directory.path() / "HTTP"))
            total += entry.file_size();
        return total;
    };

    // Use order 1, 2, 3, then 0 again: 1 is the least recently used.
    {
        HttpCache cache(options());
        // After the order 0, 1, 2, 3, 0, picture 1 has the oldest use time, then 2, then 3, then
        // 0.
        for (const std::size_t i : { 0, 1, 2, 3, 0 }) {
            ASSERT_TRUE(get(cache, pictures[i]));
            // Distinct use times, as the file system keeps them.
            std::this_thread::sleep_for(5ms);
        }
        // One byte under the current total forces at least one eviction. A single removed file is
        // enough, so only the least recently used, picture 1, should go.
        cache.evictDownTo(stored() - 1);
        server().clearRequests();
        // Zero new requests for 0, 2 and 3 shows they survived. Exactly one request for picture 1
        // shows it was the one evicted.
        for (const std::size_t i : { 0, 2, 3 })
            ASSERT_TRUE(get(cache, pictures[i]));
        EXPECT_EQ(server().requests().size(), 0u) << "the recently used are kept";
        ASSERT_TRUE(get(cache, pictures[1]));
        EXPECT_EQ(requestsFor(pictures[1]), 1) << "the least recently used went first";
    }

    // Storing past the limit makes room by itself. The limit holds four of the largest
    // picture so far (an entry may take a quarter of it), not all twelve.
    std::uint64_t largest = 0;
    // The largest size is measured from the first cache's files before the directory is removed,
    // so the second cache starts empty.
    for (const auto& entry : std::filesystem::directory_iterator(directory.path() / "HTTP"))
        largest = std::max<std::uint64_t>(largest, entry.file_size());
    std::filesystem::remove_all(directory.path() / "HTTP");
    const std::uint64_t limit = 4 * largest;
    HttpCache cache(options(limit));
    for (const auto& picture : pictures)
        ASSERT_TRUE(get(cache, picture));
    EXPECT_LE(stored(), limit);
    // After the automatic evictions, the cache's running total must match the bytes really stored.
    EXPECT_EQ(cache.approximateSize(), stored());
    // Counts the files left. At least one must be kept, and fewer than all twelve fit under the
    // limit.
    const auto kept = std::distance(std::filesystem::directory_iterator(directory.path() / "HTTP"), std::filesystem::directory_iterator());
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 12);
}

TEST_F(HttpCacheTest, AnotherProcessesEntriesAreSharedAndADamagedFileIsAMiss)
{
    const auto picture = pictureUrl(someVideo(), "hqdefault.jpg");
    {
        // The writer is scoped so it is destroyed before the reader exists; the reader can know
        // the entry only from the files.
        HttpCache writer(options());
        ASSERT_TRUE(get(writer, picture));
    }
    HttpCache reader(options());
    auto shared = get(reader, picture);
    ASSERT_TRUE(shared && shared->status == 200);
    // A count of 1 means the reader answered from the writer's file without a request.
    EXPECT_EQ(requestsFor(picture), 1) << "one cache directory, two caches (as two processes)";

    // Damage every entry: each is read as missing and stored again.
    for (const auto& entry : std::filesystem::directory_iterator(directory.path() / "HTTP"))
        std::ofstream(entry.path(), std::ios::trunc) << "KinoraHttpCache 1\nnot the address\n";
    // Every file now has a header line followed by a line that does not name this address, so the
    // entry reads as missing. The get goes to the network (count 2) and returns the same body. The
    // get after it adds no request because the entry was stored again.
    auto again = get(reader, picture);
    ASSERT_TRUE(again && again->status == 200);
    EXPECT_EQ(again->body, shared->body);
    EXPECT_EQ(requestsFor(picture), 2);
    ASSERT_TRUE(get(reader, picture));
    EXPECT_EQ(requestsFor(picture), 2);
}

TEST_F(HttpCacheTest, AStaleCopyIsServedWhenTheNetworkFails)
{
    // A stand-in of its own, to stop.
    auto offlineLater = std::make_unique<sim::Server>(3);
    // A separate server, so destroying it cuts the network for this picture without stopping the
    // fixture's server.
    ASSERT_TRUE(offlineLater->start().ok());
    std::string picture;
    offlineLater->withCatalogue([&](const sim::Catalogue& catalogue) { picture = offlineLater->baseUrl() + "/vi/" + catalogue.videos().front().id + "/default.jpg"; });
    HttpCache cache(options());
    auto stored = get(cache, picture);
    ASSERT_TRUE(stored && stored->status == 200);
    now += 3h;
    // With the entry past its max-age and the server gone, revalidation fails at the transport.
    // The cache still returns the stored copy as a 200 with the same body.
    offlineLater.reset();
    auto offline = get(cache, picture);
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->status, 200);
    EXPECT_EQ(offline->body, stored->body);
}

} // namespace
} // namespace platform::net::testing
