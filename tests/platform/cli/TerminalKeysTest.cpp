/*
 * Checks cli::TerminalKeys on a pseudo-terminal. While a reader exists, the terminal runs without
 * ICANON, ECHO and ISIG, and each byte written to the master side reaches the callback on the main
 * RunLoop. Destroying the reader restores the original local flags. Input that is not a terminal,
 * such as a pipe, leaves the reader inactive.
 */
#include "platform/cli/TerminalKeys.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <pty.h>
#include <string>
#include <unistd.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

class TerminalKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A ManualClock on the main loop, so only the bounded runUntil limits the wait.
        loop = std::make_shared<RunLoop>(std::make_shared<ManualClock>());
        RunLoop::setMain(loop);
        // The test writes to master as a user would type; the reader is given the terminal end.
        ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    }
    void TearDown() override
    {
        ::close(master);
        ::close(terminal);
        RunLoop::setMain(nullptr);
    }
    tcflag_t localFlags() const
    {
        termios attributes {};
        ::tcgetattr(terminal, &attributes);
        return attributes.c_lflag;
    }

    std::shared_ptr<RunLoop> loop;
    int master { -1 };
    int terminal { -1 };
};

TEST_F(TerminalKeysTest, KeysArriveOneByOneOnTheMainLoopAndTheTerminalIsRestored)
{
    const auto before = localFlags();
    ASSERT_TRUE(before & ICANON);
    std::string keys;
    {
        cli::TerminalKeys reader([&](char key) { keys += key; }, terminal);
        ASSERT_TRUE(reader.active());
        EXPECT_FALSE(localFlags() & (ICANON | ECHO | ISIG)) << "no line editing, echo or signals while reading";
        // With ISIG off, byte 0x03 arrives as an ordinary key instead of raising a signal.
        ASSERT_EQ(::write(master, "n \x03", 3), 3);
        // The reader runs on its own thread; wait a bounded time for its posts.
        EXPECT_TRUE(loop->runUntil([&] { return keys.size() == 3; }, 10s));
    }
    // The reader went out of scope just above, so the flags are checked after its destructor has
    // run.
    EXPECT_EQ(keys, std::string("n \x03"));
    EXPECT_EQ(localFlags(), before);
}

TEST_F(TerminalKeysTest, InputThatIsNoTerminalIsLeftAlone)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    cli::TerminalKeys reader([](char) {}, pipeEnds[0]);
    EXPECT_FALSE(reader.active());
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

} // namespace
