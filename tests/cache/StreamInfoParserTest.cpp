#include "cache/streaminfo/StreamInfoParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kinora {
namespace {

// Percent-encodes every byte outside the unreserved set, as the service does.
std::string encode(const std::string& text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// One stream entry as the service writes it: values encoded once inside the map.
std::string streamEntry(const std::string& itag, const std::string& url, const std::string& sig)
{
    return "itag=" + itag + "&url=" + encode(url) + "&sig=" + encode(sig) + "&type=" + encode("video/mp4; codecs=\"avc1\"");
}

// A whole answer with the map encoded again as a pair value, in the middle.
std::string answer(const std::vector<std::string>& entries)
{
    std::string map;
    for (const auto& e : entries)
        map += (map.empty() ? "" : ",") + e;
    return "status=ok&title=A+title&url_encoded_fmt_stream_map=" + encode(map) + "&token=abc&timestamp=1";
}

std::vector<std::string> titles(const std::vector<platform::Dictionary>& records)
{
    std::vector<std::string> out;
    for (const auto& record : records)
        out.push_back(record.at("title").stringValue() + ":" + record.at("itag").stringValue());
    return out;
}

TEST(StreamInfoParserTest, DecodesPercentEscapes)
{
    struct Case {
        std::string input;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        { "plain", "plain" },
        { "a%20b", "a b" },
        { "a+b", "a+b" }, // a plus stays a plus
        { "%2B", "+" },
        { "%e2%82%ac", "\xe2\x82\xac" }, // UTF-8 euro sign, lower-case hex
        { "", "" },
        { "%", std::nullopt },
        { "abc%4", std::nullopt },
        { "%zz", std::nullopt },
        { "%G1", std::nullopt },
        { "%FF", std::nullopt }, // not UTF-8
        { "%C3", std::nullopt }, // truncated sequence
        { "%00", std::string(1, '\0') },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StreamInfoParser::decodeFromPercentEscapeString(c.input), c.expected) << c.input;
}

TEST(StreamInfoParserTest, KeepsTheFourFormatsLowestQualityFirst)
{
    const auto records = StreamInfoParser::streamInfosOfVideoInfo(answer({
        streamEntry("22", "http://media/v?id=1&itag=22", "S22"),
        streamEntry("5", "http://media/v?id=1&itag=5", "S5"),
        streamEntry("37", "http://media/v?id=1&itag=37", "S37"),
        streamEntry("36", "http://media/v?id=1&itag=36", "S36"),
        streamEntry("43", "http://media/v?id=1&itag=43", "S43"),
        streamEntry("18", "http://media/v?id=1&itag=18", "S18"),
    }));
    ASSERT_TRUE(records);
    EXPECT_EQ(titles(*records), (std::vector<std::string> { "240p:36", "360p:18", "720p:22", "1080p:37" }));
    // The address keeps its query and gets the signature; the other keys are carried.
    EXPECT_EQ(records->at(1).at("url").stringValue(), "http://media/v?id=1&itag=18&signature=S18");
    EXPECT_EQ(records->at(1).at("sig").stringValue(), "S18");
    EXPECT_EQ(records->at(1).at("type").stringValue(), "video/mp4; codecs=\"avc1\"");
}

TEST(StreamInfoParserTest, OrderAndDuplicates)
{
    // 720p listed before 240p comes out second; of two itag-18 streams the later wins.
    const auto records = StreamInfoParser::streamInfosOfVideoInfo(answer({
        streamEntry("22", "http://m/22", "a"),
        streamEntry("18", "http://m/first", "b"),
        streamEntry("36", "http://m/36", "c"),
        streamEntry("18", "http://m/second", "d"),
    }));
    ASSERT_TRUE(records);
    EXPECT_EQ(titles(*records), (std::vector<std::string> { "240p:36", "360p:18", "720p:22" }));
    EXPECT_EQ(records->at(1).at("url").stringValue(), "http://m/second&signature=d");
}

TEST(StreamInfoParserTest, ValuesAreDecodedTwiceAndKeepTheirPlus)
{
    // The value "a+b c" encoded twice inside the map; the plus survives both decodings.
    const auto records = StreamInfoParser::streamInfosOfVideoInfo(answer({ "itag=18&url=" + encode(encode("http://m/a+b c")) + "&sig=x" }));
    ASSERT_TRUE(records);
    EXPECT_EQ(records->at(0).at("url").stringValue(), "http://m/a+b c&signature=x");
}

TEST(StreamInfoParserTest, StreamWithoutSignatureGetsAnEmptyOne)
{
    const auto records = StreamInfoParser::streamInfosOfVideoInfo(answer({ "itag=18&url=" + encode("http://m/18") }));
    ASSERT_TRUE(records);
    EXPECT_EQ(records->at(0).at("url").stringValue(), "http://m/18&signature=");
}

TEST(StreamInfoParserTest, Failures)
{
    const std::string good = streamEntry("18", "http://m/18", "s");
    struct Case {
        const char* name;
        std::string answer;
    };
    const Case cases[] = {
        { "no map", "status=fail&errorcode=150&reason=" + encode("blocked") },
        { "map is the last pair", "status=ok&url_encoded_fmt_stream_map=" + encode(good) },
        { "name at the very end", "status=ok&url_encoded_fmt_stream_map" },
        { "empty map", "status=ok&url_encoded_fmt_stream_map=&token=1" },
        { "undecodable map", "status=ok&url_encoded_fmt_stream_map=%zz&token=1" },
        { "only other formats", answer({ streamEntry("5", "http://m/5", "a"), streamEntry("17", "http://m/17", "b"), streamEntry("43", "http://m/43", "c") }) },
        { "empty pair", answer({ "itag=18&&url=" + encode("http://m/18") + "&sig=s" }) },
        { "pair without =", answer({ good + "&bare" }) },
        { "empty streamEntry", answer({ good, "" }) },
        { "undecodable value", answer({ good + "&type=%25zz" }) },
        { "undecodable key", answer({ good + "&%zz=1" }) },
        { "not UTF-8", "status=ok&title=\xff&url_encoded_fmt_stream_map=" + encode(good) + "&t=1" },
        { "empty body", "" },
        { "error page", "<html><body>Service unavailable</body></html>" },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(StreamInfoParser::streamInfosOfVideoInfo(c.answer)) << c.name;
}

TEST(StreamInfoParserTest, PiecesAfterASecondEqualsAreIgnored)
{
    const auto records = StreamInfoParser::streamInfosOfVideoInfo(answer({ "itag=18=junk&url=" + encode("http://m/18") + "&sig=s" }));
    ASSERT_TRUE(records);
    EXPECT_EQ(records->at(0).at("itag").stringValue(), "18");
}

// Only http and https streams reach a player: any other scheme would let the answer make
// the player read local files or run mpv's own protocols.
TEST(StreamInfoParserTest, StreamAddressesByScheme)
{
    struct Case {
        const char* name;
        std::string url;
        bool kept;
    };
    const Case cases[] = {
        { "http", "http://media.example/v?id=1", true },
        { "https", "https://media.example/v?id=1", true },
        { "upperCaseScheme", "HTTPS://media.example/v?id=1", true },
        { "file", "file:///etc/passwd", false },
        { "av", "av://lavfi:testsrc", false },
        { "edl", "edl:///etc/passwd,0,10", false },
        { "lavf", "lavf://file:/etc/passwd", false },
        { "fd", "fd://0", false },
        { "plainPath", "/home/user/video.mp4", false },
        { "schemeOnly", "http://", false },
        { "schemeWithoutSlashes", "http:media.example/v", false },
        { "leadingSpace", " http://media.example/v", false },
        { "empty", "", false },
    };
    for (const auto& c : cases) {
        // The stream of the case as 360p, a good 240p beside it.
        const auto records = StreamInfoParser::streamInfosOfVideoInfo(answer({ streamEntry("36", "http://good/36", "a"), streamEntry("18", c.url, "b") }));
        ASSERT_TRUE(records) << c.name;
        const std::vector<std::string> expected = c.kept ? std::vector<std::string> { "240p:36", "360p:18" } : std::vector<std::string> { "240p:36" };
        EXPECT_EQ(titles(*records), expected) << c.name;
        // A refused address does not push out an earlier good stream of its quality.
        const auto after = StreamInfoParser::streamInfosOfVideoInfo(answer({ streamEntry("18", "http://good/18", "a"), streamEntry("18", c.url, "b") }));
        ASSERT_TRUE(after) << c.name;
        EXPECT_EQ(after->at(0).at("url").stringValue(), c.kept ? c.url + "&signature=b" : "http://good/18&signature=a") << c.name;
        // Alone, a refused address leaves nothing to play, and the user is told why.
        const auto alone = answer({ streamEntry("18", c.url, "b") });
        EXPECT_EQ(StreamInfoParser::streamInfosOfVideoInfo(alone).has_value(), c.kept) << c.name;
        if (!c.kept) {
            EXPECT_EQ(StreamInfoParser::failureOfVideoInfo(alone),
                "The service names the video's streams at addresses the player does not open (only http and https are played).")
                << c.name;
        }
    }
}

// Why an answer gave no streams, as the user is told: the service's own reason, decoded as
// a form value and kept to one line, or what is wrong with the answer.
TEST(StreamInfoParserFailures, SayWhyInTheUsersTerms)
{
    const std::string longReason(500, 'x');
    const std::pair<std::string, std::string> cases[] = {
        { "status=fail&errorcode=100&reason=This+video+does+not%20exist.", "The service refuses the video: This video does not exist." },
        { "reason=Line%0Abreak&status=fail", "The service refuses the video: Line break" },
        { "status=fail&errorcode=2", "The service refuses the video." },
        { "status=fail&reason=" + longReason, "The service refuses the video: " + std::string(300, 'x') + "..." },
        { "<html><body>Sign in to the network</body></html>", "The service names no streams of the video." },
        { "status=ok&url_encoded_fmt_stream_map=" + encode(streamEntry("5", "http://x/a", "s") + "," + streamEntry("43", "http://x/b", "s")) + "&token=1",
            "The service offers the video in no format the player can use (formats 5, 43)." },
        { "status=ok&url_encoded_fmt_stream_map=" + encode(streamEntry("18", "http://x/a", "s")), "The service's list of the video's streams could not be read." },
        { "status=ok&url_encoded_fmt_stream_map=%ZZ&token=1", "The service's list of the video's streams could not be read." },
        { std::string("status=fail&reason=\xff\xfe"), "The service's answer about the video could not be read." },
    };
    for (const auto& [answer, text] : cases)
        EXPECT_EQ(StreamInfoParser::failureOfVideoInfo(answer), text) << answer;
}

} // namespace
} // namespace kinora
