#include "app/KNAppDelegate.h"
#include "app/commands/KinoraCommandLine.h"
#include "platform/media/ManualMediaCatalog.h"
#include "platform/media/MediaPlayerFactory.h"
#include "tests/cache/StoreTestSupport.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace kinora::testing {
namespace {

// Whether the text holds a byte or character a terminal would act on instead of showing:
// C0 controls other than the line ends of the output itself, DEL, and C1 controls in
// their UTF-8 form.
bool holdsTerminalControls(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7f)
            return true;
        if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9f)
            return true;
    }
    return false;
}

// `kinora play` on a video of the library whose title came from the service.
class PlayTerminalTextTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_video = addVideo(id(1), KNVideoState::Finished);
        m_delegate = std::make_shared<KNAppDelegate>();
        m_delegate->setCoreDataServices(m_services.stack, m_services.cache, m_services.history, m_services.folder, m_services.playlist);
        YCAppDelegate::setSharedDelegate(m_delegate);
        // Knows no file: the run prints its start and ends, with no time passing.
        m_catalog = std::make_shared<platform::media::ManualMediaCatalog>();
        m_catalog->installAsFactory();
    }
    void TearDown() override
    {
        platform::media::resetMediaPlayerFactory();
        YCAppDelegate::setSharedDelegate(nullptr);
        StoreServices::setShared({});
        StoreTest::TearDown();
    }
    std::string play(const std::string& title, bool json)
    {
        m_video->setTitle(title);
        m_services.stack->saveContext();
        std::vector<std::string> arguments { "--home", m_env.home().string(), "play", id(1) };
        if (json)
            arguments.push_back("--json");
        KinoraCommandLine commandLine;
        std::ostringstream out, err;
        commandLine.run(arguments, out, err);
        return out.str();
    }

    std::shared_ptr<KNVideo> m_video;
    std::shared_ptr<KNAppDelegate> m_delegate;
    std::shared_ptr<platform::media::ManualMediaCatalog> m_catalog;
};

// Each title shows what it holds, escaped, on its one line; JSON carries it as it is.
TEST_F(PlayTerminalTextTest, HostileTitlesAreEscapedOnTheTerminal)
{
    struct Case {
        const char* name;
        std::string title;
        std::string shown;
    };
    const Case cases[] = {
        { "tab and line breaks", "Control\tcharacters\r\nand more", "Control\\tcharacters\\r\\nand more" },
        { "a C1 control sequence introducer", "Red \u009B31m text", "Red \\u009b31m text" },
        { "a C1 next line", "Next\u0085line", "Next\\u0085line" },
        { "an escape sequence setting the window title", "\x1b]0;owned\x07 title", "\\x1b]0;owned\\x07 title" },
        { "bytes that are not UTF-8", "Broken \xff\xfe title", "Broken \\xff\\xfe title" },
    };
    for (const auto& c : cases) {
        const std::string out = play(c.title, false);
        EXPECT_FALSE(holdsTerminalControls(out)) << c.name << ": " << out;
        EXPECT_NE(out.find("Playing 1/1: " + c.shown + "\n"), std::string::npos) << c.name << ": " << out;
    }

    const std::string title = "Control\tcharacters\r\nand C1\u0085next\u009B31m";
    std::istringstream lines(play(title, true));
    std::string first;
    ASSERT_TRUE(std::getline(lines, first));
    EXPECT_EQ(nlohmann::json::parse(first)["title"], title);
}

} // namespace
} // namespace kinora::testing
