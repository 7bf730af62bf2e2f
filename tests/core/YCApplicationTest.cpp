/*
 * Covers YCApplication::videoIDOfLink on watch and short links under the default endpoints, and
 * how openURL splits links. A video link is announced through KNApplicationOpenVideoIDNotification
 * with its ID under videoID and never reaches the opener. Any other link goes to the opener, whose
 * result openURL returns.
 */
#include "core/ServiceEndpoints.h"
#include "core/YCApplication.h"

#include "platform/app/Application.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace kinora;

TEST(YCApplication, FindsTheVideoIDOfWatchAndShortLinks)
{
    ServiceEndpoints::setCurrent({});
    // A watch-link ID must end at '&', '#' or the end of the link, so twelve characters are
    // refused. A short link instead takes its first eleven characters and ignores the rest. A
    // percent-escaped slash is refused.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        { "https://www.youtube.com/watch?v=abcdefghijk&feature=share", "abcdefghijk" },
        { "https://www.youtube.com/watch?v=abcdefghijk", "abcdefghijk" },
        { "https://m.youtube.com/watch?v=abcdefgh-_k&t=1&x=2", "abcdefgh-_k" },
        // What follows the marker must be a video ID: it becomes a file name.
        { "https://m.youtube.com/watch?v=abc&t=1&x=2", std::nullopt },
        { "https://example.com/watch?v=../../etc/passwd", std::nullopt },
        { "https://example.com/watch?v=abcdefghijk/..", std::nullopt },
        { "https://youtu.be/../../etc/pa", std::nullopt },
        { "https://youtu.be/abc%2F..%2Fxy", std::nullopt },
        // A fragment or a further parameter ends the ID.
        { "https://www.youtube.com/watch?v=abcdefghijk#t=30", "abcdefghijk" },
        { "https://www.youtube.com/watch?v=abcdefghijkl", std::nullopt },
        { "https://youtu.be/abcdefghijk?t=10", "abcdefghijk" },
        { "https://youtu.be/abcdefghijk#t=10", "abcdefghijk" },
        { "http://youtu.be/abcdefghijkLMNOP", "abcdefghijk" },
        { "https://youtu.be/short", std::nullopt },
        { "https://www.youtube.com/watch?v=", std::nullopt },
        { "https://example.com/", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(YCApplication::videoIDOfLink(url), expected) << url;
}

TEST(YCApplication, OpenURLPostsForVideoLinksAndOpensOthersNormally)
{
    kinora::testing::AppEnvironment environment;
    std::vector<std::string> opened;
    // The stub records each address and reports failure for any address containing "fail". The
    // third openURL call therefore shows the opener's result passed through.
    platform::Application::shared().setURLOpenerForTesting([&](const std::string& url) {
        opened.push_back(url);
        return url.find("fail") == std::string::npos;
    });
    std::vector<std::string> announced;
    // Only posts whose sender is YCApplication::shared() are counted.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(KNApplicationOpenVideoIDNotification,
        [&](const platform::Notification& n) { announced.push_back(n.userInfo.at("videoID").stringValue()); }, &YCApplication::shared());

    EXPECT_TRUE(YCApplication::shared().openURL("https://www.youtube.com/watch?v=abcdefghijk&feature=share"));
    EXPECT_TRUE(YCApplication::shared().openURL("https://example.com/page"));
    EXPECT_FALSE(YCApplication::shared().openURL("https://example.com/fail"));
    EXPECT_EQ(announced, (std::vector<std::string> { "abcdefghijk" }));
    // The video link is absent here: announcing it takes the place of opening it.
    EXPECT_EQ(opened, (std::vector<std::string> { "https://example.com/page", "https://example.com/fail" }));
    // Puts the real opener back for later tests.
    platform::Application::shared().setURLOpenerForTesting(nullptr);
}
