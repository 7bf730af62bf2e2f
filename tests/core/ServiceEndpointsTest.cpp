/*
 * Checks three things about ServiceEndpoints: an override address puts one authority and its
 * scheme in place of every service host, withOverride refuses anything but a bare scheme, host and
 * optional port, and current() hands out a snapshot that a later setCurrent leaves alone. The
 * current endpoints are shared by the whole process, so the last test puts the defaults back
 * before it ends.
 */
#include "core/ServiceEndpoints.h"

#include <gtest/gtest.h>

using namespace kinora;

TEST(ServiceEndpoints, OverrideReplacesEveryHostAndScheme)
{
    auto endpoints = ServiceEndpoints::withOverride("http://127.0.0.1:8080");
    ASSERT_TRUE(endpoints);
    for (const auto* host : { &endpoints->feedHost, &endpoints->webHost, &endpoints->mobileWebHost, &endpoints->accountsHost,
             &endpoints->suggestionHost, &endpoints->shortLinkHost, &endpoints->appsHost })
        EXPECT_EQ(*host, "127.0.0.1:8080");
    // With an http override the secure root is http too, because the override's scheme replaces
    // both roots. The defaults below keep https for the secure root.
    EXPECT_EQ(endpoints->secureRoot(endpoints->feedHost), "http://127.0.0.1:8080");
    EXPECT_EQ(endpoints->plainRoot(endpoints->webHost), "http://127.0.0.1:8080");

    const ServiceEndpoints defaults;
    EXPECT_EQ(defaults.secureRoot(defaults.feedHost), "https://gdata.youtube.com");
    EXPECT_EQ(defaults.plainRoot(defaults.webHost), "http://www.youtube.com");
}

TEST(ServiceEndpoints, RefusesAddressesThatAreNotABareServer)
{
    // Refused cases include no scheme, a path, ports 0 and 70000 (outside 1 to 65535), user info,
    // a query, a space, empty or dash-edged labels, an octet above 255 and a shortened dotted
    // quad.
    for (const char* url : { "", "127.0.0.1:8080", "ftp://host", "http://", "http://host/path", "http://host:0", "http://host:70000",
             "http://user@host", "http://host:80?x", "http://ho st", "http://.", "http://..", "http://-", "http://a..b", "http://-a.b",
             "http://a-.b", "http://.host", "http://999.1.1.1", "http://127.1", "http://[::g]", "http://[1:2]" })
        EXPECT_FALSE(ServiceEndpoints::withOverride(url)) << url;
    for (const char* url : { "http://localhost", "https://example.test:443/", "http://[::1]:9000", "http://127.0.0.1:8080", "http://kinora-sim.test",
             "http://10.0.0.255" })
        EXPECT_TRUE(ServiceEndpoints::withOverride(url)) << url;

    // The longest host there can be (four labels of 63 and one dot-separated, 253 in all)
    // with the longest port; then a host of 200,000 letters, whose matching overflowed
    // the stack (found with the video-link fuzzer).
    const std::string label(63, 'a');
    // Host length: three labels of 63, one of 61 and three dots make 253. The next case uses 62,
    // which makes 254, and it is refused.
    const std::string longest = "https://" + label + "." + label + "." + label + "." + std::string(61, 'b') + ":65535/";
    EXPECT_TRUE(ServiceEndpoints::withOverride(longest));
    EXPECT_FALSE(ServiceEndpoints::withOverride("https://" + label + "." + label + "." + label + "." + std::string(62, 'b') + ":65535/"));
    EXPECT_FALSE(ServiceEndpoints::withOverride("http://" + std::string(200000, 'a')));
}

TEST(ServiceEndpoints, CurrentIsASnapshotThatALaterChangeLeavesAlone)
{
    ServiceEndpoints::setCurrent(ServiceEndpoints {});
    // What a resolver thread holds while the main thread points the program elsewhere.
    const auto& held = ServiceEndpoints::current();
    ServiceEndpoints::setCurrent(*ServiceEndpoints::withOverride("http://127.0.0.1:8080"));
    EXPECT_EQ(held.feedHost, "gdata.youtube.com");
    EXPECT_EQ(ServiceEndpoints::current().feedHost, "127.0.0.1:8080");
    ServiceEndpoints::setCurrent(ServiceEndpoints {});
}
