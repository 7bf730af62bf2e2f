#include "platform/store/Database.h"
#include "tests/platform/store/TestModel.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace kinora::testing {
namespace {

constexpr int kOldRows = 500;
constexpr int kNewRows = 500;
constexpr int kDeletedRows = 100;
// Inserts, then updates, then deletes: the rows one save writes.
constexpr std::size_t kRowsPerSave = kNewRows + (kOldRows - kDeletedRows) + kDeletedRows;

enum class KillPoint { AfterRows, WhileCommitting, AfterSave };

struct KillCase {
    const char* name;
    KillPoint point;
    std::size_t rows;
    bool expectNewState; // when the outcome is determined
    bool determined;
};

// A failing case names itself instead of printing its bytes.
void PrintTo(const KillCase& killCase, std::ostream* out)
{
    *out << killCase.name;
}

// The child saves one large change of every kind and is killed with SIGKILL at the given
// point. Whatever the point, the file must then hold the state before the save or the
// state after it, and pass SQLite's integrity check.
class CrashSafetyTest : public ::testing::TestWithParam<KillCase> { };

[[noreturn]] void runChild(const std::filesystem::path& path, const KillCase& killCase, int reportFd, int holdFd)
{
    auto open = openTestStore(path);
    if (!open.context)
        _exit(2);
    auto report = [&] {
        const char byte = 'x';
        (void)!write(reportFd, &byte, 1);
    };
    auto hold = [&] {
        char byte;
        (void)!read(holdFd, &byte, 1); // never answered: the parent kills us here
        _exit(3);
    };
    open.context->setSaveStepHookForTesting([&](std::size_t rows) {
        if (killCase.point == KillPoint::AfterRows && rows == killCase.rows) {
            report();
            hold();
        }
        if (killCase.point == KillPoint::WhileCommitting && rows == kRowsPerSave)
            report(); // and carry on into the commit while the parent pulls the trigger
    });
    auto videos = open.context->executeFetchRequest({ "Video", std::nullopt, { { "title" } } });
    if (!videos)
        _exit(4);
    for (int i = 0; i < kOldRows; ++i) {
        auto& video = (*videos)[static_cast<std::size_t>(i)];
        if (i < kDeletedRows)
            (void)open.context->deleteObject(video);
        else
            (void)video->setValueForKey("state", Value(2));
    }
    for (int i = 0; i < kNewRows; ++i) {
        auto video = open.context->insertNewObject("Video");
        (void)video->setValueForKey("title", Value("new " + std::to_string(i)));
        (void)video->setValueForKey("state", Value(2));
    }
    if (!open.context->save())
        _exit(5);
    report();
    hold();
    _exit(6);
}

TEST_P(CrashSafetyTest, KilledSaveLeavesTheOldOrTheNewState)
{
    const KillCase& killCase = GetParam();
    AppEnvironment env;
    const auto path = env.home() / "store.sqlite";
    {
        auto open = openTestStore(path);
        for (int i = 0; i < kOldRows; ++i) {
            auto video = open.context->insertNewObject("Video");
            ASSERT_TRUE(video->setValueForKey("title", Value("old " + std::to_string(1000 + i))).ok());
            ASSERT_TRUE(video->setValueForKey("state", Value(1)).ok());
        }
        ASSERT_TRUE(open.context->save().ok());
    }

    int report[2];
    int holdPipe[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(holdPipe), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        close(holdPipe[1]);
        runChild(path, killCase, report[1], holdPipe[0]);
    }
    close(report[1]);
    close(holdPipe[0]);
    char byte;
    ASSERT_EQ(read(report[0], &byte, 1), 1) << "the child ended before reaching the kill point";
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    close(report[0]);
    close(holdPipe[1]);

    auto reopened = openTestStore(path);
    ASSERT_TRUE(reopened.context);
    auto check = reopened.store->database().prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.ok());
    ASSERT_TRUE(check->step().ok());
    EXPECT_EQ(check->textColumn(0), "ok");

    auto videos = reopened.context->executeFetchRequest({ "Video" });
    ASSERT_TRUE(videos.ok());
    int oldState = 0;
    int newState = 0;
    for (const auto& video : *videos) {
        (video->valueForKey("state").integerValue() == 2 ? newState : oldState)++;
    }
    const bool isOld = videos->size() == kOldRows && oldState == kOldRows;
    const bool isNew = videos->size() == kOldRows - kDeletedRows + kNewRows && newState == static_cast<int>(videos->size());
    EXPECT_TRUE(isOld || isNew) << videos->size() << " rows, " << newState << " saved in the new state";
    if (killCase.determined) {
        EXPECT_EQ(isNew, killCase.expectNewState);
    }

    // The survivor is a working store.
    auto video = reopened.context->insertNewObject("Video");
    ASSERT_TRUE(video->setValueForKey("title", Value("after")).ok());
    EXPECT_TRUE(reopened.context->save().ok());
}

INSTANTIATE_TEST_SUITE_P(KillPoints, CrashSafetyTest,
    ::testing::Values(KillCase { "FirstRow", KillPoint::AfterRows, 1, false, true },
        KillCase { "MidUpdates", KillPoint::AfterRows, kNewRows + 200, false, true },
        KillCase { "LastRowBeforeCommit", KillPoint::AfterRows, kRowsPerSave, false, true },
        KillCase { "DuringCommit", KillPoint::WhileCommitting, 0, false, false },
        KillCase { "AfterSave", KillPoint::AfterSave, 0, true, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kinora::testing
