#include "tests/service/ServiceTestSupport.h"

#include "platform/gdata/AtomParser.h"
#include "platform/gdata/GDataError.h"
#include "platform/net/HttpSession.h"
#include "service/FeedAddresses.h"
#include "service/YCFeedStringGenerator.h"

using namespace kinora;
using namespace kinora::testing;
using platform::gdata::Entry;
using platform::gdata::Feed;
using platform::gdata::Query;

namespace {

// Documents whose next, edit, content and comment links name a second stand-in on another
// loopback port, handed to a signed-in service of the first: nothing may reach the second.
struct ForeignDocuments {
    std::shared_ptr<Feed> videoFeed; // has a next link
    std::shared_ptr<const Entry> video; // has a comments link
    std::shared_ptr<const Entry> playlist; // has an edit link and an items (content) link
};

struct ForeignLinkCase {
    const char* name;
    // Starts the operation that would follow a link of the documents.
    std::function<void(YCYoutubeService&, const ForeignDocuments&)> start;
};

void PrintTo(const ForeignLinkCase& c, std::ostream* out)
{
    *out << c.name;
}

class FeedLinkOriginTest : public ServiceTest, public ::testing::WithParamInterface<ForeignLinkCase> {
protected:
    static void SetUpTestSuite()
    {
        ServiceTest::SetUpTestSuite();
        s_foreign = new sim::Server(4);
        ASSERT_TRUE(s_foreign->start().ok());
    }
    static void TearDownTestSuite()
    {
        delete s_foreign;
        s_foreign = nullptr;
        ServiceTest::TearDownTestSuite();
    }

    static sim::Server& foreign() { return *s_foreign; }

    // A document of the second stand-in, fetched without the service's configurations.
    static std::string foreignBody(const std::string& path)
    {
        platform::net::HttpSession session;
        auto response = session.perform(platform::net::HttpRequest::get(foreign().baseUrl() + path));
        EXPECT_TRUE(response && response->isSuccess()) << path;
        return response ? response->body : std::string();
    }

    static ForeignDocuments foreignDocuments()
    {
        ForeignDocuments documents;
        auto feed = platform::gdata::AtomParser::parseFeed(foreignBody("/feeds/api/standardfeeds/most_viewed?max-results=2"));
        EXPECT_TRUE(feed);
        if (!feed)
            return documents;
        documents.videoFeed = *feed;
        if (!documents.videoFeed->entries().empty())
            documents.video = documents.videoFeed->entries().front();
        auto playlists = platform::gdata::AtomParser::parseFeed(foreignBody("/feeds/api/users/" + foreign().defaultUser() + "/playlists"));
        EXPECT_TRUE(playlists);
        if (playlists && !(*playlists)->entries().empty())
            documents.playlist = (*playlists)->entries().front();
        return documents;
    }

private:
    static inline sim::Server* s_foreign = nullptr;
};

TEST_P(FeedLinkOriginTest, LinksToAnotherOriginAreRefusedAndNothingIsSent)
{
    signIn();
    const ForeignDocuments documents = foreignDocuments();
    ASSERT_TRUE(documents.videoFeed && documents.video && documents.playlist);
    // The links really do name the second stand-in, which is not the service.
    ASSERT_EQ(documents.playlist->editURL().rfind(foreign().baseUrl(), 0), 0u) << documents.playlist->editURL();
    ASSERT_NE(foreign().baseUrl(), server().baseUrl());
    foreign().clearRequests();
    server().clearRequests();

    auto delegate = std::make_shared<RecordingDelegate>();
    auto service = YCYoutubeService::create(delegate);
    service->setAuthRequired(true);
    GetParam().start(*service, documents);
    ASSERT_TRUE(waitForCalls(*delegate, 1));

    ASSERT_TRUE(delegate->calls[0].error);
    EXPECT_EQ(delegate->calls[0].error->domain(), platform::gdata::kRequestErrorDomain);
    EXPECT_EQ(delegate->calls[0].error->code(), platform::gdata::kRefusedAddressErrorCode);
    // Nothing was sent anywhere: not the key or the token to the foreign host, and the
    // service's own host had no reason to hear of it either.
    EXPECT_TRUE(foreign().requests().empty());
    EXPECT_TRUE(server().requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, FeedLinkOriginTest,
    ::testing::Values(
        ForeignLinkCase { "NextPage",
            [](YCYoutubeService& service, const ForeignDocuments& documents) {
                service.setNextLink(documents.videoFeed.get());
                ASSERT_TRUE(service.hasMore());
                service.loadMore();
            } },
        ForeignLinkCase { "EditLinkOfADelete",
            [](YCYoutubeService& service, const ForeignDocuments& documents) { service.deleteFeedEntry(documents.playlist); } },
        ForeignLinkCase { "PlaylistItems",
            [](YCYoutubeService& service, const ForeignDocuments& documents) {
                service.loadWithQuery(Query(documents.playlist->contentSource()));
            } },
        ForeignLinkCase { "AddToPlaylist",
            [](YCYoutubeService& service, const ForeignDocuments& documents) {
                service.insertFeedEntry(YCYoutubeService::videoEntryToAdd(documents.video->videoID()), documents.playlist->contentSource());
            } },
        ForeignLinkCase { "CommentOnAVideo",
            [](YCYoutubeService& service, const ForeignDocuments& documents) { service.addComment("hello", *documents.video, nullptr); } }),
    [](const ::testing::TestParamInfo<ForeignLinkCase>& info) { return std::string(info.param.name); });

} // namespace
