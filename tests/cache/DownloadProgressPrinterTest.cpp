#include "cache/KNVideoState.h"
#include "cache/commands/DownloadProgressPrinter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kinora {
namespace {

// Why a download failed may quote the service or the media host ("The service refuses
// the video: ..."): it reaches the terminal escaped, in the bars and in the plain lines.
TEST(DownloadProgressPrinterTest, AReasonFromTheNetworkIsEscaped)
{
    struct Case {
        const char* name;
        DownloadProgressPrinter::Style style;
    };
    const Case cases[] = {
        { "bars on a terminal", DownloadProgressPrinter::Style::Terminal },
        { "plain lines", DownloadProgressPrinter::Style::Lines },
    };
    DownloadProgressSample sample;
    sample.videoID = "abcdefghijk";
    sample.state = KNVideoState::Failed;
    sample.failures = 1;
    sample.error = "Refused: \x1b]0;owned\x07\r\nfake \u009b2J";
    for (const auto& c : cases) {
        std::ostringstream out;
        DownloadProgressPrinter printer(out, c.style);
        printer.update({ sample }, std::chrono::steady_clock::time_point {} + std::chrono::seconds(1));
        const std::string text = out.str();
        EXPECT_NE(text.find("Refused: \\x1b]0;owned\\x07\\r\\nfake \\u009b2J"), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(text.find("\x1b]"), std::string::npos) << c.name;
        EXPECT_EQ(text.find("\r\n"), std::string::npos) << c.name;
        EXPECT_EQ(text.find("\u009b"), std::string::npos) << c.name;
    }
}

} // namespace
} // namespace kinora
