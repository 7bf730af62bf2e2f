/*
 * Tests HttpSession::forCurrentThread synchronously against NetTest's simulated server, checking
 * both the response and the server's log of what arrived. The perform helper sends one request on
 * the thread's session. performStreaming instead reports to an HttpStreamHandler: onResponse with
 * the head, onData for each chunk, and shouldAbort polled during the transfer. Any of these can
 * stop or abort the transfer. The tests cover case-insensitive header lookup, requests that reuse
 * one handle without carrying anything over, redirects, statuses that become errors only through
 * httpStatusError, transport error codes, and the streaming paths.
 */
#include "NetTestSupport.h"

#include "platform/net/HttpError.h"
#include "platform/net/HttpSession.h"

#include <chrono>

namespace platform::net::testing {
namespace {

using HttpSessionTest = NetTest;

TEST_F(HttpSessionTest, GetReturnsStatusHeadersAndBodyAndSendsTheRequestHeaders)
{
    HttpRequest request = HttpRequest::get(url("/feeds/api/standardfeeds/top_rated?max-results=2"));
    request.headers.set("GData-Version", "2.0");
    auto response = perform(request);
    ASSERT_TRUE(response.ok()) << response.error().localizedDescription();
    EXPECT_EQ(response->status, 200);
    EXPECT_NE(response->body.find("<feed"), std::string::npos);
    // Lookups ignore case: "etag", "ETAG" and "ETag" all find the same header.
    EXPECT_FALSE(response->headers.value("etag").empty());
    EXPECT_EQ(response->headers.get("ETAG"), response->headers.get("ETag"));
    // Without a redirect, effectiveUrl is the requested URL unchanged.
    EXPECT_EQ(response->effectiveUrl, request.url);

    const auto requests = server().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("GData-Version"), "2.0");
    EXPECT_EQ(requests[0].query, "max-results=2");
}

TEST_F(HttpSessionTest, MethodsAndBodiesGoOverTheWire)
{
    HttpRequest post("POST", url("/feeds/api/videos/abc/ratings"));
    post.headers.set("Content-Type", "application/atom+xml; charset=utf-8");
    post.body = std::string(4000, 'x'); // large enough that curl would otherwise send Expect
    auto posted = perform(post);
    ASSERT_TRUE(posted.ok());
    EXPECT_EQ(posted->status, 401); // a status is a response, not an error

    // The same handle serves every request of this thread: nothing of one may leak into
    // the next (method, body, headers).
    for (const char* method : { "GET", "DELETE", "HEAD", "GET" })
        ASSERT_TRUE(perform(HttpRequest(method, url("/feeds/api/videos?q=x"))).ok()) << method;

    const auto requests = server().requests();
    // One POST plus four plain requests gives five log entries.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, post.body);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/atom+xml; charset=utf-8");
    // No Expect header was sent, even though the 4000-byte body would otherwise trigger one.
    EXPECT_TRUE(requests[0].header("Expect").empty());
    const char* methods[] = { "GET", "DELETE", "HEAD", "GET" };
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(requests[i].method, methods[i - 1]);
        // No method after the POST carries its body or Content-Type, which shows the reused handle
        // is reset between requests.
        EXPECT_TRUE(requests[i].body.empty()) << methods[i - 1];
        EXPECT_TRUE(requests[i].header("Content-Type").empty()) << methods[i - 1];
    }
}

TEST_F(HttpSessionTest, RedirectsAreFollowedAndTheEffectiveUrlReported)
{
    // ServiceLogin redirects to its decoded `continue` parameter, so %2F becomes '/' and the final
    // URL is /feeds/api/videos/nope. Whatever that path answers, the response is not the 302.
    auto response = perform(HttpRequest::get(url("/ServiceLogin?continue=%2Ffeeds%2Fapi%2Fvideos%2Fnope")));
    ASSERT_TRUE(response.ok());
    EXPECT_EQ(response->effectiveUrl, url("/feeds/api/videos/nope"));
    EXPECT_NE(response->status, 302);

    HttpRequest noRedirects = HttpRequest::get(url("/ServiceLogin?continue=%2F"));
    // With redirects off, the 302 itself comes back as an ordinary response.
    noRedirects.maxRedirects = 0;
    auto unfollowed = perform(noRedirects);
    ASSERT_TRUE(unfollowed.ok());
    EXPECT_EQ(unfollowed->status, 302);
}

TEST_F(HttpSessionTest, StatusErrorCarriesTheStatusAndParsedJson)
{
    const std::string token = server().issueAccessToken();
    server().expireAccessToken(token);
    HttpRequest request = HttpRequest::get(url("/feeds/api/users/default"));
    request.headers.set("Authorization", "Bearer " + token);
    auto response = perform(request);
    // A 401 is still ok(): only httpStatusError turns the status into an Error.
    ASSERT_TRUE(response.ok());
    ASSERT_EQ(response->status, 401);

    const Error error = httpStatusError(*response);
    EXPECT_TRUE(isHttpStatusError(error));
    EXPECT_FALSE(isTransportError(error));
    EXPECT_EQ(error.code(), 401);
    EXPECT_EQ(errorJson(error)["error"].stringValue(), "invalid_grant");

    // An XML or HTML error body carries no "json".
    HttpResponse html;
    html.status = 500;
    // The body is not JSON, so errorJson returns none even though it contains braces.
    html.body = "<html><body>{oops}</body></html>";
    EXPECT_TRUE(errorJson(httpStatusError(html)).isNone());
}

TEST_F(HttpSessionTest, TransportFailuresAreTransportErrors)
{
    sim::Server closed(1);
    ASSERT_TRUE(closed.start().ok());
    const std::string deadUrl = closed.baseUrl() + "/feeds/api/videos";
    closed.stop();

    struct Case {
        const char* name;
        HttpRequest request;
        long code;
    };
    HttpRequest tooLarge = HttpRequest::get(url("/feeds/api/standardfeeds/most_viewed?max-results=50"));
    // A 1000-byte limit is smaller than a 50-entry feed, so the body is cut off with
    // kTransportTooLarge.
    tooLarge.maxBodyBytes = 1000;
    const Case cases[] = {
        { "refused", HttpRequest::get(deadUrl), kTransportCannotConnect },
        { "file scheme", HttpRequest::get("file:///etc/passwd"), kTransportUnsupportedUrl },
        { "too large", tooLarge, kTransportTooLarge },
    };
    for (const auto& testCase : cases) {
        auto response = perform(testCase.request);
        ASSERT_FALSE(response.ok()) << testCase.name;
        EXPECT_TRUE(isTransportError(response.error())) << testCase.name;
        EXPECT_EQ(response.error().code(), testCase.code) << testCase.name;
    }
}

TEST_F(HttpSessionTest, StreamingHandsOnTheHeadThenTheRangeInChunks)
{
    std::uint64_t size = 0;
    const std::string video = streamVideo(&size);
    ASSERT_FALSE(video.empty());
    HttpRequest request = HttpRequest::get(server().streamUrl(video, 18));
    // An open-ended range from byte 1000. For a 5000-byte stream, expect status 206, "bytes
    // 1000-4999/5000" and bodyBytes of 4000.
    request.setByteRange(1000);

    HttpResponseHead seenHead;
    std::string body;
    HttpStreamHandler handler;
    handler.onResponse = [&](const HttpResponseHead& head) {
        // The head arrives before any chunk, so the body is still empty here.
        EXPECT_TRUE(body.empty());
        seenHead = head;
        return StreamAction::Continue;
    };
    handler.onData = [&](std::string_view chunk) {
        body.append(chunk);
        return StreamAction::Continue;
    };
    auto result = HttpSession::forCurrentThread().performStreaming(request, handler);
    ASSERT_TRUE(result.ok()) << result.error().localizedDescription();
    EXPECT_FALSE(result->stopped);
    EXPECT_EQ(seenHead.status, 206);
    EXPECT_EQ(seenHead.headers.value("content-range"), "bytes 1000-" + std::to_string(size - 1) + "/" + std::to_string(size));
    EXPECT_EQ(result->bodyBytes, size - 1000);
    // The bytes received must match the server's own bytes for that range.
    EXPECT_TRUE(body == server().streamBytes(video, 18, 1000, size - 1000));
}

TEST_F(HttpSessionTest, StreamingStopsWhenAHandlerSaysSo)
{
    std::uint64_t size = 0;
    const std::string video = streamVideo(&size);
    const HttpRequest request = HttpRequest::get(server().streamUrl(video, 18));

    // Stop from the head: an error page is never read.
    HttpStreamHandler refuse;
    int chunks = 0;
    // Stopping from the head still gives ok() with stopped set. The head is reported (200, since
    // no range was asked for) and onData never runs.
    refuse.onResponse = [](const HttpResponseHead&) { return StreamAction::Stop; };
    refuse.onData = [&](std::string_view) { ++chunks; return StreamAction::Continue; };
    auto refused = HttpSession::forCurrentThread().performStreaming(request, refuse);
    ASSERT_TRUE(refused.ok());
    EXPECT_TRUE(refused->stopped);
    EXPECT_EQ(refused->head.status, 200);
    EXPECT_EQ(chunks, 0);

    // Stop after the first chunk of a large body.
    HttpStreamHandler once;
    // Stops on the first chunk, so fewer than all bytes are counted.
    once.onData = [](std::string_view) { return StreamAction::Stop; };
    auto stopped = HttpSession::forCurrentThread().performStreaming(request, once);
    ASSERT_TRUE(stopped.ok());
    EXPECT_TRUE(stopped->stopped);
    EXPECT_LT(stopped->bodyBytes, size);
}

TEST_F(HttpSessionTest, AbortCheckEndsASlowTransferPromptly)
{
    const std::string video = streamVideo();
    server().setFault(video, sim::FaultMode::throttledTo(20000));
    std::uint64_t received = 0;
    HttpStreamHandler handler;
    handler.onData = [&](std::string_view chunk) { received += chunk.size(); return StreamAction::Continue; };
    // Aborts as soon as any data has arrived. The result is a cancelled error, not ok() with
    // stopped set.
    handler.shouldAbort = [&] { return received > 0; };

    const auto started = std::chrono::steady_clock::now();
    auto result = HttpSession::forCurrentThread().performStreaming(HttpRequest::get(server().streamUrl(video, 18)), handler);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(isCancelledError(result.error()));
    // Throttled to 20 kB/s, the whole stream would take minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST_F(HttpSessionTest, ShortBodyIsALostConnection)
{
    const std::string video = streamVideo();
    // The connection closes after 5000 bytes on the first request. A body shorter than its
    // declared length fails with kTransportConnectionLost, not a short success.
    server().setFault(video, sim::FaultMode::closingAfter(5000).forRequests(1));
    auto response = perform(HttpRequest::get(server().streamUrl(video, 18)));
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error().code(), kTransportConnectionLost);
}

} // namespace
} // namespace platform::net::testing
