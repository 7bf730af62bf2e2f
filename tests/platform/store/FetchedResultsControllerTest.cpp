#include "platform/store/FetchedResultsController.h"
#include "tests/platform/store/TestModel.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>

using namespace platform;

namespace kinora::testing {
namespace {

struct Change {
    FetchedResultsChangeType type;
    std::shared_ptr<ManagedObject> object;
    std::optional<IndexPath> indexPath;
    std::optional<IndexPath> newIndexPath;
};

class RecordingDelegate : public FetchedResultsControllerDelegate {
public:
    void controllerWillChangeContent(FetchedResultsController&) override { events.push_back("will"); }
    void didChangeObject(FetchedResultsController&, const std::shared_ptr<ManagedObject>& object, std::optional<IndexPath> indexPath,
        FetchedResultsChangeType type, std::optional<IndexPath> newIndexPath) override
    {
        changes.push_back({ type, object, indexPath, newIndexPath });
    }
    void controllerDidChangeContent(FetchedResultsController&) override { events.push_back("did"); }

    std::vector<std::string> events;
    std::vector<Change> changes;
};

std::string titleOf(const std::shared_ptr<ManagedObject>& object)
{
    return object->valueForKey("title").stringValue();
}

std::vector<std::string> titlesOf(const std::vector<std::shared_ptr<ManagedObject>>& objects)
{
    std::vector<std::string> titles;
    for (const auto& object : objects)
        titles.push_back(titleOf(object));
    return titles;
}

// Applies a batch the way a table view does: deletes and move sources at their old
// rows, then inserts and move destinations at their new rows in ascending order.
// Updates must find their object at the old row and, after the batch, at the new one.
std::vector<std::string> applyLikeATableView(const std::vector<std::string>& before, const std::vector<Change>& changes)
{
    std::vector<bool> leaves(before.size(), false);
    std::vector<std::pair<std::size_t, std::string>> arrivals;
    for (const auto& change : changes) {
        switch (change.type) {
        case FetchedResultsChangeType::Delete:
            leaves.at(change.indexPath->row) = true;
            EXPECT_EQ(before.at(change.indexPath->row), titleOf(change.object));
            break;
        case FetchedResultsChangeType::Move:
            leaves.at(change.indexPath->row) = true;
            EXPECT_EQ(before.at(change.indexPath->row), titleOf(change.object));
            arrivals.emplace_back(change.newIndexPath->row, titleOf(change.object));
            break;
        case FetchedResultsChangeType::Insert:
            arrivals.emplace_back(change.newIndexPath->row, titleOf(change.object));
            break;
        case FetchedResultsChangeType::Update:
            EXPECT_EQ(before.at(change.indexPath->row), titleOf(change.object));
            break;
        }
    }
    std::vector<std::string> after;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (!leaves[i])
            after.push_back(before[i]);
    }
    std::sort(arrivals.begin(), arrivals.end());
    for (const auto& [row, title] : arrivals) {
        EXPECT_LE(row, after.size());
        after.insert(after.begin() + static_cast<std::ptrdiff_t>(std::min(row, after.size())), title);
    }
    for (const auto& change : changes) {
        if (change.type == FetchedResultsChangeType::Update) {
            EXPECT_EQ(after.at(change.newIndexPath->row), titleOf(change.object)) << "update of " << titleOf(change.object) << " is not in place";
        }
    }
    return after;
}

class FetchedResultsControllerTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    // A fresh store with the same rows, for each case of a table.
    void start()
    {
        m_controller = nullptr;
        m_byTitle.clear();
        m_open = {};
        m_delegate = std::make_shared<RecordingDelegate>();
        m_env.reset();
        m_env = std::make_unique<AppEnvironment>();
        m_open = openTestStore(m_env->home() / "store.sqlite");
        // The listed rows sort by state; state 99 is filtered out.
        const std::vector<std::pair<const char*, int>> rows { { "a", 0 }, { "b", 10 }, { "c", 20 }, { "d", 30 }, { "e", 40 }, { "f", 50 }, { "h", 99 } };
        for (const auto& [title, state] : rows)
            insert(title, state);
        ASSERT_TRUE(context().save().ok());
        m_controller = FetchedResultsController::create(m_open.context, { "Video", *Predicate::parse("state != %d", { Value(99) }), { { "state" } } });
        ASSERT_TRUE(m_controller->performFetch().ok());
        m_controller->setDelegate(m_delegate);
    }
    ManagedObjectContext& context() { return *m_open.context; }
    std::shared_ptr<ManagedObject> insert(const std::string& title, int state)
    {
        auto video = context().insertNewObject("Video");
        EXPECT_TRUE(video->setValueForKey("title", Value(title)).ok());
        EXPECT_TRUE(video->setValueForKey("state", Value(state)).ok());
        m_byTitle[title] = video;
        return video;
    }
    std::shared_ptr<ManagedObject> video(const std::string& title) { return m_byTitle.at(title); }

    std::unique_ptr<AppEnvironment> m_env;
    OpenStore m_open;
    std::map<std::string, std::shared_ptr<ManagedObject>> m_byTitle;
    std::shared_ptr<FetchedResultsController> m_controller;
    std::shared_ptr<RecordingDelegate> m_delegate = std::make_shared<RecordingDelegate>();
};

// One step of a batch: "+x 25" inserts x with state 25, "-x" deletes x, "x 25" sets
// x's state, "x touch" changes x's author only.
void applyStep(const std::string& step, ManagedObjectContext& context,
    const std::function<std::shared_ptr<ManagedObject>(const std::string&, int)>& insert,
    const std::function<std::shared_ptr<ManagedObject>(const std::string&)>& find)
{
    if (step[0] == '+') {
        const auto space = step.find(' ');
        insert(step.substr(1, space - 1), std::stoi(step.substr(space + 1)));
    } else if (step[0] == '-') {
        ASSERT_TRUE(context.deleteObject(find(step.substr(1))).ok());
    } else {
        const auto space = step.find(' ');
        const auto object = find(step.substr(0, space));
        const auto rest = step.substr(space + 1);
        if (rest == "touch") {
            ASSERT_TRUE(object->setValueForKey("author", Value("someone new")).ok());
        }
        else
            ASSERT_TRUE(object->setValueForKey("state", Value(std::stoi(rest))).ok());
    }
}

TEST_F(FetchedResultsControllerTest, MixedBatchesGiveIndexPathsATableCanApply)
{
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        const char* counts; // inserts, deletes, moves, updates
    };
    const std::vector<Case> cases {
        { "insert at the front", { "+x -5" }, "I1 D0 M0 U0" },
        { "insert in the middle and at the end", { "+x 25", "+y 60" }, "I2 D0 M0 U0" },
        { "delete first and last", { "-a", "-f" }, "I0 D2 M0 U0" },
        { "update in place", { "c touch" }, "I0 D0 M0 U1" },
        { "key change that keeps the place", { "c 22" }, "I0 D0 M0 U1" },
        { "move down", { "b 45" }, "I0 D0 M1 U0" },
        { "move up", { "e 5" }, "I0 D0 M1 U0" },
        { "swap two neighbours", { "b 20", "c 10" }, "I0 D0 M2 U0" },
        { "same row, new neighbours", { "-a", "b 35" }, "I0 D1 M1 U0" },
        { "filtered out and in", { "c 99", "h 15" }, "I1 D1 M0 U0" },
        { "touch after a delete before it", { "-a", "-b", "e touch" }, "I0 D2 M0 U1" },
        { "everything at once", { "-a", "+x 25", "c 5", "e touch", "f 99", "h 15", "d 45" }, "I2 D2 M2 U1" },
        { "inserted then deleted in one batch", { "+x 25", "-x" }, "" },
        { "delete all", { "-a", "-b", "-c", "-d", "-e", "-f" }, "I0 D6 M0 U0" },
        { "reverse the order", { "a 60", "b 55", "c 45", "d 35", "e 25", "f 15" }, "I0 D0 M6 U0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const auto before = titlesOf(m_controller->fetchedObjects());
        for (const auto& step : c.steps)
            applyStep(step, context(), [&](const std::string& t, int s) { return insert(t, s); }, [&](const std::string& t) { return video(t); });
        ASSERT_TRUE(context().save().ok());

        std::map<FetchedResultsChangeType, int> counts;
        for (const auto& change : m_delegate->changes)
            ++counts[change.type];
        std::string summary;
        if (!m_delegate->changes.empty()) {
            summary = "I" + std::to_string(counts[FetchedResultsChangeType::Insert]) + " D" + std::to_string(counts[FetchedResultsChangeType::Delete])
                + " M" + std::to_string(counts[FetchedResultsChangeType::Move]) + " U" + std::to_string(counts[FetchedResultsChangeType::Update]);
            EXPECT_EQ(m_delegate->events, (std::vector<std::string> { "will", "did" }));
        } else {
            EXPECT_TRUE(m_delegate->events.empty());
        }
        EXPECT_EQ(summary, c.counts);

        const auto after = titlesOf(m_controller->fetchedObjects());
        EXPECT_EQ(applyLikeATableView(before, m_delegate->changes), after);
        auto fresh = context().executeFetchRequest(m_controller->fetchRequest());
        ASSERT_TRUE(fresh.ok());
        EXPECT_EQ(titlesOf(*fresh), after);
        for (std::size_t row = 0; row < after.size(); ++row)
            EXPECT_EQ(m_controller->indexPathForObject(*m_controller->fetchedObjects()[row]), (IndexPath { 0, row }));
    }
}

TEST_F(FetchedResultsControllerTest, ChangesArriveAtTheEndOfTheRunLoopTurnOrAtSave)
{
    insert("x", 25);
    EXPECT_TRUE(m_delegate->changes.empty()) << "nothing is announced while the turn goes on";
    m_env->mainLoop().runUntilIdle();
    ASSERT_EQ(m_delegate->changes.size(), 1u);
    EXPECT_EQ(m_delegate->changes[0].newIndexPath, (IndexPath { 0, 3 }));
    EXPECT_TRUE(context().hasChanges()) << "processing is not saving";

    ASSERT_TRUE(video("a")->setValueForKey("state", Value(99)).ok());
    ASSERT_TRUE(context().save().ok());
    ASSERT_EQ(m_delegate->changes.size(), 2u) << "a save processes pending changes at once";
    EXPECT_EQ(m_delegate->changes[1].type, FetchedResultsChangeType::Delete);
    m_env->mainLoop().runUntilIdle();
    EXPECT_EQ(m_delegate->changes.size(), 2u);
}

TEST_F(FetchedResultsControllerTest, FollowsTheStoreWithoutADelegate)
{
    m_delegate.reset();
    insert("x", 25);
    ASSERT_TRUE(context().deleteObject(video("a")).ok());
    ASSERT_TRUE(context().save().ok());
    EXPECT_EQ(titlesOf(m_controller->fetchedObjects()), (std::vector<std::string> { "b", "c", "x", "d", "e", "f" }));
    EXPECT_EQ(m_controller->objectAtIndexPath({ 0, 2 }), video("x"));
    EXPECT_EQ(m_controller->objectAtIndexPath({ 0, 6 }), nullptr);
    EXPECT_EQ(m_controller->indexPathForObject(*video("h")), std::nullopt);
}

TEST_F(FetchedResultsControllerTest, RefetchWithANewPredicate)
{
    m_controller->fetchRequest().predicate = *Predicate::parse("state == %d", { Value(99) });
    ASSERT_TRUE(m_controller->performFetch().ok());
    EXPECT_EQ(titlesOf(m_controller->fetchedObjects()), (std::vector<std::string> { "h" }));
    m_controller->fetchRequest().predicate = *Predicate::parse("nothing == %d", { Value(99) });
    EXPECT_FALSE(m_controller->performFetch().ok());
}

// A list of the videos in the folders whose name contains "trip" (by "folder.name
// contains[cd] %@"), and how it follows changes of the folders alone.
TEST(FetchedResultsControllerRelationshipTest, ListsThroughARelationshipFollowTheRelatedObject)
{
    struct Case {
        const char* name;
        std::function<void(ManagedObjectContext&, const std::map<std::string, std::shared_ptr<ManagedObject>>& folders)> change;
        std::vector<std::string> reported; // sorted
        std::vector<std::string> listed;
    };
    auto rename = [](const char* folder, const char* name) {
        return [=](ManagedObjectContext&, const std::map<std::string, std::shared_ptr<ManagedObject>>& folders) {
            ASSERT_TRUE(folders.at(folder)->setValueForKey("name", Value(name)).ok());
        };
    };
    const std::vector<Case> cases {
        { "listed folder renamed", rename("Trips", "Travel"), { "Delete 0 beach", "Delete 1 hills" }, {} },
        { "listed folder renamed, still matching", rename("Trips", "Road trips"), { "Update 0 beach", "Update 1 hills" }, { "beach", "hills" } },
        { "other folder takes a matching name", rename("Home", "Day trips"), { "Insert 1 sofa" }, { "beach", "sofa", "hills" } },
        { "listed folder changes otherwise", [](ManagedObjectContext&, const auto& folders) {
             ASSERT_TRUE(folders.at("Trips")->setValueForKey("dateCreated", Value(Date {})).ok());
         }, {}, { "beach", "hills" } },
        { "video added to the listed folder", [](ManagedObjectContext& context, const auto& folders) {
             auto video = context.insertNewObject("Video");
             ASSERT_TRUE(video->setValueForKey("title", Value("tent")).ok());
             ASSERT_TRUE(video->setValueForKey("size", Value(2)).ok());
             ASSERT_TRUE(video->setToOne("folder", folders.at("Trips")).ok());
         }, { "Insert 1 tent" }, { "beach", "tent", "hills" } },
        { "listed folder deleted", [](ManagedObjectContext& context, const auto& folders) {
             ASSERT_TRUE(context.deleteObject(folders.at("Trips")).ok());
         }, { "Delete 0 beach", "Delete 1 hills" }, {} },
        { "unrelated folder renamed", rename("Home", "Den"), {}, { "beach", "hills" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppEnvironment env;
        auto open = openTestStore(env.home() / "store.sqlite");
        auto& context = *open.context;
        std::map<std::string, std::shared_ptr<ManagedObject>> folders;
        for (const char* name : { "Trips", "Home" }) {
            folders[name] = context.insertNewObject("Folder");
            ASSERT_TRUE(folders[name]->setValueForKey("name", Value(name)).ok());
        }
        for (const auto& [title, folder, size] : { std::tuple { "beach", "Trips", 1 }, { "hills", "Trips", 3 }, { "sofa", "Home", 2 } }) {
            auto video = context.insertNewObject("Video");
            ASSERT_TRUE(video->setValueForKey("title", Value(title)).ok());
            ASSERT_TRUE(video->setValueForKey("size", Value(size)).ok());
            ASSERT_TRUE(video->setToOne("folder", folders[folder]).ok());
        }
        ASSERT_TRUE(context.save().ok());
        auto list = FetchedResultsController::create(open.context, { "Video", *Predicate::parse("folder.name contains[cd] %@", { Value("trip") }), { { "size" } } });
        ASSERT_TRUE(list->performFetch().ok());
        auto delegate = std::make_shared<RecordingDelegate>();
        list->setDelegate(delegate);

        c.change(context, folders);
        ASSERT_TRUE(context.save().ok());
        std::vector<std::string> reported;
        for (const auto& change : delegate->changes) {
            static const char* const names[] = { "", "Insert", "Delete", "Move", "Update" };
            const auto row = change.type == FetchedResultsChangeType::Insert ? change.newIndexPath->row : change.indexPath->row;
            reported.push_back(std::string(names[static_cast<int>(change.type)]) + " " + std::to_string(row) + " " + titleOf(change.object));
        }
        std::sort(reported.begin(), reported.end());
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(titlesOf(list->fetchedObjects()), c.listed);
    }
}

} // namespace
} // namespace kinora::testing
