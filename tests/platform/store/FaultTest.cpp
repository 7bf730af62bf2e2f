#include "platform/store/FetchedResultsController.h"
#include "tests/platform/store/TestModel.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace platform;

namespace kinora::testing {
namespace {

// More rows than one batch of faults loads, so reading them all crosses batches.
constexpr int kFaultRows = 250;

std::string titleNumber(int i)
{
    char title[8];
    std::snprintf(title, sizeof title, "v%03d", i);
    return title;
}

class ChangeLog : public FetchedResultsControllerDelegate {
public:
    void controllerWillChangeContent(FetchedResultsController&) override { }
    void didChangeObject(FetchedResultsController&, const std::shared_ptr<ManagedObject>& object, std::optional<IndexPath> indexPath,
        FetchedResultsChangeType type, std::optional<IndexPath>) override
    {
        changes.push_back({ object.get(), type, indexPath ? indexPath->row : kNoRow });
    }
    void controllerDidChangeContent(FetchedResultsController&) override { }

    static constexpr std::size_t kNoRow = ~std::size_t { 0 };
    struct Entry {
        const ManagedObject* object;
        FetchedResultsChangeType type;
        std::size_t oldRow;
    };
    std::vector<Entry> changes;
};

// A store written by one connection (the writer) and listed, sorted by state, through
// another (the reader): the listed objects are faults until read.
class FaultTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    void start()
    {
        m_list = nullptr;
        m_reader = {};
        m_writer = {};
        m_videos.clear();
        m_env.reset();
        m_env = std::make_unique<AppEnvironment>();
        const auto path = m_env->home() / "store.sqlite";
        m_writer = openTestStore(path);
        ASSERT_TRUE(m_writer.context);
        for (int i = 0; i < kFaultRows; ++i) {
            auto video = m_writer.context->insertNewObject("Video");
            ASSERT_TRUE(video->setValueForKey("title", Value(titleNumber(i))).ok());
            ASSERT_TRUE(video->setValueForKey("author", Value("author of " + titleNumber(i))).ok());
            ASSERT_TRUE(video->setValueForKey("state", Value(i)).ok());
            m_videos.push_back(video);
        }
        ASSERT_TRUE(m_writer.context->save().ok());

        m_reader = openTestStore(path);
        ASSERT_TRUE(m_reader.context);
        m_list = FetchedResultsController::create(m_reader.context, { "Video", std::nullopt, { { "state" } } });
        ASSERT_TRUE(m_list->performFetch().ok());
        ASSERT_EQ(m_list->count(), std::size_t { kFaultRows });
        m_log = std::make_shared<ChangeLog>();
        m_list->setDelegate(m_log);
    }
    std::shared_ptr<ManagedObject> listed(std::size_t row) { return m_list->objectAtIndexPath({ 0, row }); }
    void writerSaves() { ASSERT_TRUE(m_writer.context->save().ok()); }
    void readerTakesItIn()
    {
        ASSERT_TRUE(m_reader.context->mergeChangesFromStore().ok());
        m_env->mainLoop().runUntilIdle();
    }

    std::unique_ptr<AppEnvironment> m_env;
    OpenStore m_writer;
    OpenStore m_reader;
    std::vector<std::shared_ptr<ManagedObject>> m_videos; // the writer's, by number
    std::shared_ptr<FetchedResultsController> m_list;
    std::shared_ptr<ChangeLog> m_log;
};

TEST_F(FaultTest, AFaultHoldsItsSortValueAndLoadsTheRestOfItsRowOnFirstRead)
{
    for (const auto& object : m_list->fetchedObjects())
        EXPECT_TRUE(object->isFault());
    EXPECT_EQ(listed(7)->valueForKey("state").integerValue(), 7);
    EXPECT_TRUE(listed(7)->isFault()) << "the sort value is part of the fault";

    // Every row's own values, through several batches, in the list's order and backwards.
    for (std::size_t row = 0; row < kFaultRows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(listed(row)->valueForKey("title").stringValue(), titleNumber(static_cast<int>(row)));
        EXPECT_FALSE(listed(row)->isFault());
    }
    ASSERT_TRUE(m_list->performFetch().ok());
    for (std::size_t row = kFaultRows; row-- > 0;)
        EXPECT_EQ(listed(row)->valueForKey("author").stringValue(), "author of " + titleNumber(static_cast<int>(row)));
}

TEST_F(FaultTest, AValueAnotherConnectionChangedIsSeen)
{
    struct Case {
        const char* name;
        bool readBeforeTheChange;
        const char* key;
        Value value;
        bool listReportsIt;
    };
    const std::vector<Case> cases {
        { "a value never read", false, "title", Value("renamed"), false }, // nobody shows it: the list need not say
        { "a value read before", true, "title", Value("renamed"), true },
        { "the sort value, held by the fault", false, "state", Value(1000), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const auto target = listed(5);
        if (c.readBeforeTheChange) {
            EXPECT_EQ(target->valueForKey(c.key).stringValue(), titleNumber(5));
        }
        ASSERT_TRUE(m_videos[5]->setValueForKey(c.key, c.value).ok());
        writerSaves();
        readerTakesItIn();

        EXPECT_EQ(target->valueForKey(c.key), c.value);
        EXPECT_EQ(m_list->count(), std::size_t { kFaultRows });
        for (std::size_t row = 1; row < m_list->count(); ++row)
            EXPECT_LE(listed(row - 1)->valueForKey("state").integerValue(), listed(row)->valueForKey("state").integerValue()) << "row " << row;
        if (c.listReportsIt) {
            EXPECT_TRUE(std::any_of(m_log->changes.begin(), m_log->changes.end(), [&](const auto& entry) { return entry.object == target.get(); }));
        }
    }
}

TEST_F(FaultTest, AFaultWhoseRowAnotherConnectionDeletedReportsGone)
{
    struct Case {
        const char* name;
        std::size_t rowRead; // the deleted row is 5
    };
    const std::vector<Case> cases {
        { "reading the deleted row", 5 },
        { "reading a row whose batch holds it", 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const auto gone = listed(5);
        ASSERT_TRUE(m_writer.context->deleteObject(m_videos[5]).ok());
        writerSaves();

        (void)listed(c.rowRead)->valueForKey("title");
        EXPECT_TRUE(gone->isDeleted());
        EXPECT_FALSE(gone->isFault());
        EXPECT_TRUE(gone->valueForKey("title").isNone());
        EXPECT_FALSE(gone->setValueForKey("title", Value("too late")).ok());
        EXPECT_EQ(listed(6)->valueForKey("title").stringValue(), titleNumber(6));

        // The list lets it go at the end of the turn; nothing is left to save for it.
        m_env->mainLoop().runUntilIdle();
        EXPECT_EQ(m_list->count(), std::size_t { kFaultRows - 1 });
        ASSERT_EQ(m_log->changes.size(), 1u);
        EXPECT_EQ(m_log->changes[0].type, FetchedResultsChangeType::Delete);
        EXPECT_EQ(m_log->changes[0].oldRow, 5u);
        EXPECT_TRUE(m_reader.context->save().ok());
        readerTakesItIn();
        EXPECT_EQ(m_list->count(), std::size_t { kFaultRows - 1 });
    }
}

TEST_F(FaultTest, AFaultThatOutlivesItsContextReadsAsNone)
{
    const auto kept = listed(3);
    m_list = nullptr;
    m_reader = {};
    EXPECT_TRUE(kept->valueForKey("title").isNone());
    EXPECT_EQ(kept->valueForKey("state").integerValue(), 3);
}

} // namespace
} // namespace kinora::testing
