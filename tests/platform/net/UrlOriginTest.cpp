#include "platform/net/UrlOrigin.h"

#include <gtest/gtest.h>

namespace platform::net::testing {
namespace {

struct OriginCase {
    const char* name;
    const char* url;
    const char* other;
    bool same;
};

void PrintTo(const OriginCase& c, std::ostream* out)
{
    *out << c.name;
}

class UrlOriginTest : public ::testing::TestWithParam<OriginCase> { };

TEST_P(UrlOriginTest, ComparesSchemeHostAndPort)
{
    const auto& c = GetParam();
    EXPECT_EQ(isSameOrigin(c.url, c.other), c.same) << c.url << " / " << c.other;
}

INSTANTIATE_TEST_SUITE_P(Origins, UrlOriginTest,
    ::testing::Values(
        OriginCase { "SamePathsDiffer", "https://feed.example/feeds/api/a?x=1", "https://feed.example/", true },
        OriginCase { "CaseOfSchemeAndHost", "HTTPS://Feed.Example/feeds", "https://feed.example", true },
        OriginCase { "DefaultPortSpelledOut", "https://feed.example:443/feeds", "https://feed.example", true },
        OriginCase { "LoopbackWithPort", "http://127.0.0.1:8080/feeds/api/x", "http://127.0.0.1:8080", true },
        OriginCase { "OtherPort", "http://127.0.0.1:8081/feeds/api/x", "http://127.0.0.1:8080", false },
        OriginCase { "OtherScheme", "http://feed.example/feeds", "https://feed.example", false },
        OriginCase { "OtherHost", "https://evil.example/feeds", "https://feed.example", false },
        OriginCase { "HostAsASuffix", "https://feed.example.evil.example/", "https://feed.example", false },
        OriginCase { "ServiceHostAsCredentials", "https://feed.example@evil.example/", "https://feed.example", false },
        OriginCase { "ServiceHostAsCredentialsWithPort", "http://127.0.0.1:8080@127.0.0.1:9/", "http://127.0.0.1:8080", false },
        OriginCase { "NotHttp", "file:///etc/passwd", "file:///etc/passwd", false },
        OriginCase { "Relative", "/feeds/api/videos", "/feeds/api/videos", false },
        OriginCase { "Empty", "", "", false }),
    [](const ::testing::TestParamInfo<OriginCase>& info) { return std::string(info.param.name); });

TEST(UrlOrigin, FillsInTheDefaultPortAndLowersCase)
{
    const auto origin = UrlOrigin::of("HTTP://Example.COM/x");
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->scheme, "http");
    EXPECT_EQ(origin->host, "example.com");
    EXPECT_EQ(origin->port, 80);
}

} // namespace
} // namespace platform::net::testing
