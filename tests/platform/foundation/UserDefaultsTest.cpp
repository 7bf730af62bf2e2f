/*
 * Tests the file-backed preferences store. Values persist across reopen, a damaged or wrong file
 * is moved aside under a fresh name and the store starts empty, and a failed write is reported and
 * retried later. Values the property-list format cannot hold are refused. Writer processes change
 * the same file at the same time to check that writes from threads and processes merge by key,
 * that removals on either side stick, that getters see outside changes, and that unchanged values
 * leave the file alone.
 */
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include "tests/support/TemporaryDirectory.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn, so each writer inherits this process's environment.
extern char** environ;

using namespace platform;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A writer in a process of its own (tests/platform/foundation/UserDefaultsWriter.cpp). It
// opens the store at once and starts changing it when release() closes its standard
// input, so several writers begin together, and a test can change the file between.
class WriterProcess {
public:
    // Two pipes link the test to the writer. The child reads "go" as its standard input and writes
    // "ready" as its standard output. Both pipes are made close-on-exec, so only the copies made
    // by dup2 reach the child. If either pipe fails, m_pid stays -1, so waitUntilReady and wait
    // report failure.
    explicit WriterProcess(std::vector<std::string> arguments)
    {
        int go[2];
        int ready[2];
        if (::pipe2(go, O_CLOEXEC) != 0)
            return;
        if (::pipe2(ready, O_CLOEXEC) != 0) {
            ::close(go[0]);
            ::close(go[1]);
            return;
        }
        m_go = go[1];
        m_ready = ready[0];
        // argv[0] is the writer program's path. argv points into the strings of arguments, which
        // stay alive until posix_spawn has returned.
        arguments.insert(arguments.begin(), USERDEFAULTS_WRITER);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, go[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
        // m_pid is reset to -1 on failure so that wait() and the destructor do nothing with it.
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(go[0]);
        ::close(ready[1]);
    }
    // Closing "go" first lets a held writer go on. A writer not yet reaped by wait() is then
    // killed and reaped, so no child outlives the test.
    ~WriterProcess()
    {
        release();
        if (m_ready >= 0)
            ::close(m_ready);
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    // Whether the writer has read the store, within the limit.
    bool waitUntilReady(std::chrono::seconds limit = std::chrono::seconds(60))
    {
        // True only if one byte can be read before the limit. A writer that exits without writing
        // gives end of file, so read returns 0 and this returns false.
        pollfd said { m_ready, POLLIN, 0 };
        char byte;
        return m_ready >= 0 && ::poll(&said, 1, static_cast<int>(std::chrono::milliseconds(limit).count())) == 1 && ::read(m_ready, &byte, 1) == 1;
    }

    // Closing the test's end of "go" gives the writer end of file on standard input. Resetting to
    // -1 makes repeated calls harmless.
    void release()
    {
        if (m_go >= 0)
            ::close(m_go);
        m_go = -1;
    }

    // The exit status; -1 when the writer did not start, did not exit by itself, or took
    // longer than the limit.
    int wait(std::chrono::seconds limit = std::chrono::seconds(120))
    {
        release();
        if (m_pid <= 0)
            return -1;
        // A pidfd becomes readable when the process exits, which bounds the wait before the
        // blocking waitpid. If pidfd_open fails, waitpid waits with no limit.
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
        if (pidfd >= 0) {
            pollfd exited { pidfd, POLLIN, 0 };
            const int ready = ::poll(&exited, 1, static_cast<int>(std::chrono::milliseconds(limit).count()));
            ::close(pidfd);
            if (ready != 1)
                return -1;
        }
        int status = 0;
        const pid_t waited = ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        // A writer killed by a signal, or one that waitpid could not reap, gives -1.
        return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid { -1 };
    int m_go { -1 };
    int m_ready { -1 };
};

} // namespace

class UserDefaultsTest : public ::testing::Test {
protected:
    kinora::testing::TemporaryDirectory directory;
    std::filesystem::path file() const { return directory.path() / "Preferences.plist"; }
};

TEST_F(UserDefaultsTest, SynchronizePersistsAcrossReopen)
{
    // setObject changes only memory: the file does not exist until synchronize writes it.
    auto defaults = UserDefaults::open(file());
    defaults->setObject(std::int64_t { 5 }, "UserDefaultMaxDownload");
    defaults->setObject("Germany", "KN_KEY_REGION");
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_TRUE(defaults->synchronize());

    auto reopened = UserDefaults::open(file());
    EXPECT_EQ(reopened->objectForKey("UserDefaultMaxDownload").integerValue(), 5);
    EXPECT_EQ(reopened->valueForKey("KN_KEY_REGION").stringValue(), "Germany");

    reopened->removeObject("KN_KEY_REGION");
    reopened->synchronize();
    EXPECT_FALSE(UserDefaults::open(file())->hasKey("KN_KEY_REGION"));
    // The written file must not be readable by other users.
    EXPECT_EQ(std::filesystem::status(file()).permissions() & std::filesystem::perms::others_read, std::filesystem::perms::none);
}

TEST_F(UserDefaultsTest, CorruptOrWrongFileIsKeptAsideAndDefaultsStartEmpty)
{
    // A truncated document, binary bytes (the length 10 keeps the embedded NUL), and a valid list
    // whose root is an array rather than a dictionary. Each must be treated as unusable.
    for (const std::string& contents : { std::string("<plist><dict><key>a</key>"), std::string("\x00\xff garbage", 10),
             *PropertyList::serialize(Array { 1, 2 }) }) {
        std::ofstream(file(), std::ios::binary) << contents;
        std::vector<std::string> lines;
        std::shared_ptr<UserDefaults> defaults;
        {
            // The capture is scoped to open(), so exactly one log line is expected for each bad
            // file.
            ScopedLogCapture capture([&](const std::string& line) { lines.push_back(line); });
            defaults = UserDefaults::open(file());
        }
        EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
        ASSERT_EQ(lines.size(), 1u);
        auto aside = file();
        aside += ".corrupt";
        EXPECT_TRUE(std::filesystem::exists(aside));
        defaults->setObject(true, "k");
        EXPECT_TRUE(defaults->synchronize());
        // After the bad file is moved aside, a fresh one is written and reopens with the new key.
        // Removing it before the next case makes the loop's own write the only file present.
        EXPECT_TRUE(UserDefaults::open(file())->objectForKey("k").boolValue());
        std::filesystem::remove(file());
    }
}

TEST_F(UserDefaultsTest, ConcurrentWritersLeaveAValidFileWithEveryKey)
{
    // Four threads share one store, each writing its own key 25 times and synchronizing after
    // every write. The last value each writes is 24, and all four must end up in the file.
    auto defaults = UserDefaults::open(file());
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                defaults->setObject(std::int64_t { i }, "key" + std::to_string(t));
                defaults->synchronize();
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    auto reopened = UserDefaults::open(file());
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(reopened->objectForKey("key" + std::to_string(t)).integerValue(), 24);
}

TEST_F(UserDefaultsTest, FailedFlushIsReportedAndRetriedLater)
{
    // A regular file stands where the store's directory should be, so the first synchronize must
    // fail. Once it is removed, the still-pending change is written and synchronize succeeds.
    const auto blocked = directory.path() / "not-a-directory";
    std::ofstream(blocked) << "x";
    auto defaults = UserDefaults::open(blocked / "Preferences.plist");
    defaults->setObject(true, "k");
    EXPECT_FALSE(defaults->synchronize());
    std::filesystem::remove(blocked);
    EXPECT_TRUE(defaults->synchronize());
}

TEST_F(UserDefaultsTest, TwoProcessesWritingAtOnceLoseNothing)
{
    // Each writer sets kWrites keys of its own prefix, key prefix+i holding i.
    constexpr int kWrites = 100;
    // A key of this process that neither writer touches must survive their rewrites too.
    auto defaults = UserDefaults::open(file());
    defaults->setObject("kept", "KN_KEY_REGION");
    ASSERT_TRUE(defaults->synchronize());

    WriterProcess first({ file().string(), "write", "first", std::to_string(kWrites) });
    WriterProcess second({ file().string(), "write", "second", std::to_string(kWrites) });
    // Both writers have read the store before either is released, so their rewrites overlap.
    // Neither may drop the other's keys or this process's key.
    ASSERT_TRUE(first.waitUntilReady());
    ASSERT_TRUE(second.waitUntilReady());
    first.release();
    second.release();
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);

    auto reopened = UserDefaults::open(file());
    int missing = 0;
    for (const std::string prefix : { "first", "second" }) {
        for (int i = 0; i < kWrites; ++i) {
            // hasKey is needed because a missing key reads as 0, which would match for i = 0.
            if (reopened->objectForKey(prefix + std::to_string(i)).integerValue() != i || !reopened->hasKey(prefix + std::to_string(i)))
                ++missing;
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(reopened->objectForKey("KN_KEY_REGION").stringValue(), "kept");
}

TEST_F(UserDefaultsTest, ARemovalInAnotherProcessIsNotUndoneByThisOne)
{
    auto defaults = UserDefaults::open(file());
    defaults->setObject("Germany", "KN_KEY_REGION");
    defaults->setObject(std::int64_t { 3 }, "UserDefaultMaxDownload");
    ASSERT_TRUE(defaults->synchronize());

    // wait() releases the remover at once, and it runs to exit before this process writes again.
    WriterProcess remover({ file().string(), "remove", "KN_KEY_REGION" });
    ASSERT_EQ(remover.wait(), 0);

    // This process still held the key from before; writing something else keeps it gone.
    defaults->setObject(std::int64_t { 5 }, "UserDefaultMaxDownload");
    // The store still held the key in memory, so synchronize must merge with the file rather than
    // write back everything it holds. The removal must then show in the store too.
    ASSERT_TRUE(defaults->synchronize());
    auto reopened = UserDefaults::open(file());
    EXPECT_FALSE(reopened->hasKey("KN_KEY_REGION"));
    EXPECT_EQ(reopened->objectForKey("UserDefaultMaxDownload").integerValue(), 5);
    EXPECT_FALSE(defaults->hasKey("KN_KEY_REGION"));
}

TEST_F(UserDefaultsTest, ARemovalHereIsNotUndoneByAnotherProcess)
{
    auto defaults = UserDefaults::open(file());
    defaults->setObject("Germany", "KN_KEY_REGION");
    ASSERT_TRUE(defaults->synchronize());
    // The other process reads the key, then this one removes it, then the other writes.
    WriterProcess writer({ file().string(), "set", "UserDefaultCacheDestination", "Music" });
    // The writer has read the store while the key was still there. This process removes the key
    // and synchronizes before releasing the writer, whose later write must not bring it back.
    ASSERT_TRUE(writer.waitUntilReady());
    defaults->removeObject("KN_KEY_REGION");
    ASSERT_TRUE(defaults->synchronize());
    ASSERT_EQ(writer.wait(), 0);
    auto reopened = UserDefaults::open(file());
    EXPECT_FALSE(reopened->hasKey("KN_KEY_REGION"));
    EXPECT_EQ(reopened->objectForKey("UserDefaultCacheDestination").stringValue(), "Music");
}

// Setting what the file holds already leaves the file as it is: no rewrite, no syncs.
TEST_F(UserDefaultsTest, ChangesTheFileHoldsAlreadyAreNotWrittenAgain)
{
    auto defaults = UserDefaults::open(file());
    defaults->setObject("Germany", "KN_KEY_REGION");
    ASSERT_TRUE(defaults->synchronize());
    // The file's inode identifies it: a rewrite that replaces the file gives a new inode, while
    // the same inode means no rewrite happened.
    const auto inode = [&] {
        struct stat info {};
        EXPECT_EQ(::stat(file().c_str(), &info), 0);
        return info.st_ino;
    };
    const auto written = inode();

    auto again = UserDefaults::open(file());
    // Setting the value the file already holds, and removing a key that was never set, count as no
    // change.
    again->setObject("Germany", "KN_KEY_REGION");
    again->removeObject("KN_KEY_NEVER_SET");
    EXPECT_TRUE(again->synchronize());
    EXPECT_EQ(inode(), written) << "the file was replaced";
    EXPECT_EQ(again->objectForKey("KN_KEY_REGION").stringValue(), "Germany");

    // A real change is written, and a later change after the skipped one still is.
    again->setObject("France", "KN_KEY_REGION");
    EXPECT_TRUE(again->synchronize());
    EXPECT_NE(inode(), written);
    EXPECT_EQ(UserDefaults::open(file())->objectForKey("KN_KEY_REGION").stringValue(), "France");
}

// No synchronize is called here: each getter must reflect the file as the writer left it.
TEST_F(UserDefaultsTest, GettersSeeAnotherProcessesWrite)
{
    auto defaults = UserDefaults::open(file());
    EXPECT_FALSE(defaults->hasKey("KN_KEY_REGION"));

    for (const std::string region : { "Germany", "France" }) {
        WriterProcess writer({ file().string(), "set", "KN_KEY_REGION", region });
        ASSERT_EQ(writer.wait(), 0);
        EXPECT_EQ(defaults->objectForKey("KN_KEY_REGION").stringValue(), region);
        EXPECT_EQ(defaults->dictionaryRepresentation().at("KN_KEY_REGION").stringValue(), region);
    }

    WriterProcess remover({ file().string(), "remove", "KN_KEY_REGION" });
    ASSERT_EQ(remover.wait(), 0);
    EXPECT_FALSE(defaults->hasKey("KN_KEY_REGION"));
}

TEST_F(UserDefaultsTest, UnflushedChangesHereWinOverAnotherProcessesWriteOfTheSameKey)
{
    auto defaults = UserDefaults::open(file());
    // Two stores open the same file within one process, standing in for two processes.
    auto other = UserDefaults::open(file());
    defaults->setObject("mine", "KN_KEY_REGION");
    other->setObject("theirs", "KN_KEY_REGION");
    other->setObject(std::int64_t { 2 }, "UserDefaultMaxDownload");
    ASSERT_TRUE(other->synchronize());

    // Until it flushes, this store reads its own change and the other store's others.
    EXPECT_EQ(defaults->objectForKey("KN_KEY_REGION").stringValue(), "mine");
    EXPECT_EQ(defaults->objectForKey("UserDefaultMaxDownload").integerValue(), 2);
    ASSERT_TRUE(defaults->synchronize());
    // The later flush wins for the key both stores set, and the key only the other store set is
    // kept.
    EXPECT_EQ(other->objectForKey("KN_KEY_REGION").stringValue(), "mine");
    EXPECT_EQ(UserDefaults::open(file())->objectForKey("UserDefaultMaxDownload").integerValue(), 2);
}

TEST_F(UserDefaultsTest, EveryCorruptVersionIsKeptUnderItsOwnName)
{
    // Each damaged file is moved aside under the next free name: .corrupt, then .corrupt.1, then
    // .corrupt.2, so none overwrites an earlier one.
    const std::vector<std::string> damaged { "<plist><dict><key>a</key>", "second damage", "third" };
    for (const auto& contents : damaged) {
        std::ofstream(file(), std::ios::binary) << contents;
        // Discards the log line each bad file produces.
        ScopedLogCapture quiet([](const std::string&) { });
        auto defaults = UserDefaults::open(file());
        EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
    }
    auto backup = [&](const std::string& suffix) {
        auto path = file();
        path += suffix;
        return readFile(path);
    };
    EXPECT_EQ(backup(".corrupt"), damaged[0]);
    EXPECT_EQ(backup(".corrupt.1"), damaged[1]);
    EXPECT_EQ(backup(".corrupt.2"), damaged[2]);
}

TEST_F(UserDefaultsTest, AFileDamagedWhileRunningIsKeptAsideAndTheKnownValuesWritten)
{
    auto defaults = UserDefaults::open(file());
    defaults->setObject("Germany", "KN_KEY_REGION");
    ASSERT_TRUE(defaults->synchronize());
    // The file is damaged behind the store's back after a good write.
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << "<plist><dict>";

    // A getter keeps the last good values.
    EXPECT_EQ(defaults->objectForKey("KN_KEY_REGION").stringValue(), "Germany");
    defaults->setObject(std::int64_t { 4 }, "UserDefaultMaxDownload");
    {
        ScopedLogCapture quiet([](const std::string&) { });
        // synchronize finds the file unreadable, moves it aside, and writes every value the store
        // knows, both the old and the new.
        ASSERT_TRUE(defaults->synchronize());
    }
    auto reopened = UserDefaults::open(file());
    EXPECT_EQ(reopened->objectForKey("KN_KEY_REGION").stringValue(), "Germany");
    EXPECT_EQ(reopened->objectForKey("UserDefaultMaxDownload").integerValue(), 4);
    auto aside = file();
    aside += ".corrupt";
    EXPECT_EQ(readFile(aside), "<plist><dict>");
}

struct UnstorableCase {
    const char* name;
    std::string text;
};

// Printed by name, so a failing case names itself.
void PrintTo(const UnstorableCase& c, std::ostream* os) { *os << c.name; }

// Combines the directory fixture with a parameter, so each case gets its own temporary file.
class UserDefaultsUnstorableTest : public UserDefaultsTest, public ::testing::WithParamInterface<UnstorableCase> { };

TEST_P(UserDefaultsUnstorableTest, AValueTheFileCannotHoldIsRefusedAndTheFileStaysReadable)
{
    auto defaults = UserDefaults::open(file());
    defaults->setObject("Cache", "UserDefaultCacheDestination");
    ASSERT_TRUE(defaults->synchronize());
    const std::string before = readFile(file());

    std::vector<std::string> lines;
    {
        ScopedLogCapture capture([&](const std::string& line) { lines.push_back(line); });
        // Each refusal returns false and logs one line: the text as a value, the text nested in an
        // array of dictionaries, and the text as a key. The stored value stays as it was.
        EXPECT_FALSE(defaults->setObject(GetParam().text, "UserDefaultCacheDestination"));
        EXPECT_FALSE(defaults->setObject(Array { Dictionary { { "value", GetParam().text } } }, "KN_cookies"));
        EXPECT_FALSE(defaults->setObject(true, GetParam().text));
    }
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(defaults->objectForKey("UserDefaultCacheDestination").stringValue(), "Cache");
    EXPECT_TRUE(defaults->synchronize());
    // Nothing refused is pending, so synchronize succeeds and the file stays byte for byte the
    // same.
    EXPECT_EQ(readFile(file()), before);

    auto reopened = UserDefaults::open(file());
    EXPECT_EQ(reopened->objectForKey("UserDefaultCacheDestination").stringValue(), "Cache");
}

// Each case is a text the property-list writer refuses, named by its problem.
INSTANTIATE_TEST_SUITE_P(Texts, UserDefaultsUnstorableTest,
    ::testing::Values(UnstorableCase { "StartOfHeading", "a\x01" "b" }, UnstorableCase { "Nul", std::string("a\0b", 3) },
        UnstorableCase { "Escape", "\x1b[31m" }, UnstorableCase { "FFFE", "a\xEF\xBF\xBE" }, UnstorableCase { "FFFF", "\xEF\xBF\xBF" },
        UnstorableCase { "LoneSurrogate", "\xED\xA0\x80" }, UnstorableCase { "Latin1", "caf\xE9" }, UnstorableCase { "Overlong", "\xC0\xAF" },
        UnstorableCase { "Truncated", "\xE2\x82" }),
    [](const auto& info) { return std::string(info.param.name); });
