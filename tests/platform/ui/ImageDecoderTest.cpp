#include "platform/ui/ImageDecoder.h"
#include "tools/kinora-sim/HostileImages.h"
#include "tools/kinora-sim/JpegImage.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& s) { return { reinterpret_cast<const std::uint8_t*>(s.data()), s.size() }; }

struct DecodeCase {
    const char* name;
    const char* hostile;
    ImageDecoder::ErrorCode expected;
};

// Printed by name, so a failing case names itself.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class HostileDecodeTest : public ::testing::TestWithParam<DecodeCase> { };

// Refused with the right reason; the large ones by their header, before any pixel memory.
TEST_P(HostileDecodeTest, IsRefused)
{
    const auto answer = sim::HostileImages::named(GetParam().hostile);
    ASSERT_TRUE(answer);
    auto decoded = ImageDecoder::decode(bytesOf(answer->body));
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().code(), GetParam().expected) << decoded.error().localizedDescription();
}

INSTANTIATE_TEST_SUITE_P(Images, HostileDecodeTest,
    ::testing::Values(DecodeCase { "HtmlServedAsJpeg", "html.jpg", ImageDecoder::NotAnImage },
        DecodeCase { "TruncatedJpeg", "truncated.jpg", ImageDecoder::Corrupt },
        DecodeCase { "ZeroBytes", "empty.jpg", ImageDecoder::NotAnImage },
        DecodeCase { "JpegOf30000By30000", "huge.jpg", ImageDecoder::TooLarge },
        DecodeCase { "PngBomb", "bomb.png", ImageDecoder::TooLarge },
        // Every copy of a repeated scan would be another pass over the picture: the
        // contradiction libjpeg only warns about fails the decode at the first copy.
        DecodeCase { "ProgressiveJpegRepeatingOneScan", "repeated-scan.jpg", ImageDecoder::Corrupt },
        // A progression without a fault, but of far more scans than any encoder writes.
        DecodeCase { "ProgressiveJpegOf704Scans", "many-scans.jpg", ImageDecoder::TooLarge }),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// The progressions encoders write still decode, the scan limit being far above them.
TEST(ImageDecoderTest, ProgressiveJpegsOfUsualScansDecode)
{
    for (const auto scans : { sim::JpegImage::Scans::Baseline, sim::JpegImage::Scans::Progressive }) {
        const auto jpeg = sim::JpegImage::encode(320, 180, 5, scans);
        ASSERT_TRUE(jpeg.ok());
        auto decoded = ImageDecoder::decode(bytesOf(*jpeg));
        ASSERT_TRUE(decoded.ok()) << decoded.error().localizedDescription();
        EXPECT_EQ((*decoded)->pixelWidth(), 320);
        EXPECT_EQ((*decoded)->pixelHeight(), 180);
    }
}

TEST(ImageDecoderTest, APngWhoseTextChunkInflatesTo64MiBDecodesWithoutTheText)
{
    const auto answer = sim::HostileImages::named("text-bomb.png");
    auto decoded = ImageDecoder::decode(bytesOf(answer->body));
    ASSERT_TRUE(decoded.ok()) << decoded.error().localizedDescription();
    EXPECT_EQ((*decoded)->pixelWidth(), 1);
}

// Found by the picture fuzzer: one flipped bit makes a 3 x 2 PNG's text chunk announce
// 1 GiB, which libpng allocated before finding the data gone. Ancillary chunks are now
// skipped unread; the fuzzer's seed of these bytes (its malloc limit) guards the
// allocation, this the answer.
TEST(ImageDecoderTest, APngWhoseTextChunkAnnouncesAGibibyteIsRefusedAsCorrupt)
{
    static const char kBytes[] = "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x03\x00\x00\x00\x02\x10\x04\x00\x00\x00\x67\xed\x72\xd2"
                                 "\x40\x00\x00\x11tEXtComment\x00thumbnail\x75\x13\x9b\x27\x00\x00\x00\x04gAMA\x00\x00\xb1\x8f\x0b\xfc\x61\x05"
                                 "\x50\x00\x00\x00\x22IDAT\x78\xda\x63\x60\x60\x64\x62\x66\x61\x65\x63\xe7\xe0\xe4\xe2\x66\x48\x49\x4d\x4b"
                                 "\xcf\xc8\xcc\xca\xce\xc9\xcd\xcb\x07\x00\x24\x28\x05\x35\x8d\xdb\x09\x6a\x00\x00\x00\x00IEND\xae\x42\x60\x82";
    const std::string bytes(kBytes, sizeof kBytes - 1);
    ASSERT_EQ(bytes.size(), 137u);
    auto decoded = ImageDecoder::decode(bytesOf(bytes));
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().code(), ImageDecoder::Corrupt) << decoded.error().localizedDescription();
}

TEST(ImageDecoderTest, APngKeepsItsTransparencyPremultiplied)
{
    const auto answer = sim::HostileImages::named("good.png");
    auto decoded = ImageDecoder::decode(bytesOf(answer->body));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ((*decoded)->pixelWidth(), 64);
    EXPECT_EQ((*decoded)->pixelHeight(), 48);
    EXPECT_NEAR((*decoded)->pixelAt(10, 10).alpha, 1.0, 0.01);
    EXPECT_NEAR((*decoded)->pixelAt(40, 10).alpha, 128 / 255.0, 0.01);
    EXPECT_NEAR((*decoded)->pixelAt(40, 10).blue, 200 / 255.0, 0.02);
}

// DCT scaling picks the smallest eighth that still covers the target in both directions.
TEST(ImageDecoderTest, AJpegIsDecodedAtTheSmallestScaleThatCoversTheTarget)
{
    const auto jpeg = *sim::JpegImage::encode(640, 480, 3);
    struct Case { PixelSize cover; int width; int height; };
    for (const Case& c : { Case { { 120, 90 }, 160, 120 }, Case { { 80, 60 }, 80, 60 }, Case { { 161, 90 }, 240, 180 },
             Case { { 640, 480 }, 640, 480 }, Case { { 2000, 2000 }, 640, 480 } }) {
        auto decoded = ImageDecoder::decode(bytesOf(jpeg), 1, c.cover);
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ((*decoded)->pixelWidth(), c.width) << c.cover.width;
        EXPECT_EQ((*decoded)->pixelHeight(), c.height) << c.cover.width;
    }
    auto filled = ImageDecoder::decodeToFill(bytesOf(jpeg), { 120, 90 }, 2);
    ASSERT_TRUE(filled.ok());
    EXPECT_EQ((*filled)->pixelWidth(), 240);
    EXPECT_EQ((*filled)->pixelHeight(), 180);
    EXPECT_EQ((*filled)->scale(), 2);
}

TEST(ImageDecoderTest, TheHeaderIsReadWithoutDecoding)
{
    const auto huge = sim::HostileImages::named("huge.jpg");
    auto size = ImageDecoder::probe(bytesOf(huge->body));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 30000);
    EXPECT_EQ(size->height, 30000);
    EXPECT_FALSE(ImageDecoder::probe(bytesOf(std::string("<html>"))));
}

} // namespace
